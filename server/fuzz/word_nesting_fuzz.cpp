// libFuzzer target: Word documents whose body nests elements deeply. The
// input is a program that builds the body: each byte opens one of the
// elements the reader treats differently, closes one, adds text, or repeats
// the last opening many times, so a few bytes reach hundreds of thousands of
// levels. The reader must answer text or a reason and never exhaust a stack.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/media/word_reader.hpp"
#include "server/tests/fixtures.hpp"

namespace {

constexpr std::array<std::string_view, 10> kElements = {
    "w:p", "w:r", "w:t", "w:tab", "w:br", "w:sdt", "w:tc", "w:txbxContent", "w:instrText", "x:y"};
constexpr std::size_t kMaxOpen = 300'000;

std::string body_from(std::string_view program) {
  std::string xml;
  std::vector<std::string_view> open;
  std::string_view last = kElements[0];
  for (std::size_t i = 0; i < program.size(); ++i) {
    const auto op = static_cast<unsigned char>(program[i]);
    if (op < 0x80) {
      last = kElements[op % kElements.size()];
      if (open.size() >= kMaxOpen) continue;
      xml += '<';
      xml += last;
      xml += '>';
      open.push_back(last);
    } else if (op < 0xc0) {
      if (open.empty()) continue;
      xml += "</";
      xml += open.back();
      xml += '>';
      open.pop_back();
    } else if (op < 0xf0) {
      xml += static_cast<char>('a' + (op & 0x0f));
    } else if (i + 1 < program.size()) {
      // Repeat the last opening (next byte + 1) thousand times.
      const std::size_t times = (static_cast<unsigned char>(program[++i]) + 1u) * 1000u;
      for (std::size_t n = 0; n < times && open.size() < kMaxOpen; ++n) {
        xml += '<';
        xml += last;
        xml += '>';
        open.push_back(last);
      }
    }
  }
  while (!open.empty()) {
    xml += "</";
    xml += open.back();
    xml += '>';
    open.pop_back();
  }
  return xml;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view program(reinterpret_cast<const char*>(data), size);
  const auto docx = glimmet::server::testing::make_docx(body_from(program));
  auto text = glimmet::server::word_text(docx, {100, 16u << 20});
  if (text && text->size() > (16u << 20)) __builtin_trap();
  return 0;
}
