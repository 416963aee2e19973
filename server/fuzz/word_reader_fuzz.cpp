// libFuzzer target: the Word reader on arbitrary bytes must answer text or a
// reason, within its caps, and never crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/media/word_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // Small caps so that inputs that inflate hit the limit quickly.
  auto text = glimmet::server::word_text(bytes, {100, 1u << 20});
  if (text && text->size() > (1u << 20)) __builtin_trap();
  return 0;
}
