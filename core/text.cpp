#include "core/text.hpp"

#include <algorithm>
#include <cctype>
#include <vector>

namespace glimmet::core {
namespace {

struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;  // 0 when the bytes at the front are not valid UTF-8
};

// Decodes the sequence at the front of `bytes` (non-empty), refusing overlong
// forms, surrogates and values past U+10FFFF.
CodePoint decode_front(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {lead, 1};
  CodePoint cp;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    cp = {lead & 0x1Fu, 2};
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    cp = {lead & 0x0Fu, 3};
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    cp = {lead & 0x07u, 4};
    smallest = 0x10000;
  } else {
    return {};
  }
  if (bytes.size() < cp.length) return {};
  for (std::size_t i = 1; i < cp.length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {};
    cp.value = cp.value << 6 | (next & 0x3Fu);
  }
  if (cp.value < smallest || cp.value > 0x10FFFF || (cp.value >= 0xD800 && cp.value <= 0xDFFF)) {
    return {};
  }
  return cp;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Unicode White_Space (controls are gone by now), plus the invisible
// zero-width space and BOM that would otherwise leave a name looking blank.
bool is_space(char32_t c) {
  return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

struct Piece {
  std::string_view bytes;
  bool space;
};

}  // namespace

std::string sanitize_text(std::string_view utf8, std::size_t max_chars) {
  std::vector<Piece> kept;
  while (!utf8.empty() && kept.size() < max_chars) {
    const CodePoint cp = decode_front(utf8);
    if (cp.length == 0) {  // skip one stray byte and resynchronise on the next
      utf8.remove_prefix(1);
      continue;
    }
    if (!is_control(cp.value)) kept.push_back({utf8.substr(0, cp.length), is_space(cp.value)});
    utf8.remove_prefix(cp.length);
  }

  const auto not_space = [](const Piece& p) { return !p.space; };
  const auto first = std::find_if(kept.begin(), kept.end(), not_space);
  const auto last = std::find_if(kept.rbegin(), kept.rend(), not_space).base();
  std::string out;
  for (auto it = first; it < last; ++it) out += it->bytes;
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<std::string> split_list(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    const auto comma = text.find(',');
    auto item = text.substr(0, comma);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front())))
      item.remove_prefix(1);
    while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back())))
      item.remove_suffix(1);
    if (!item.empty()) items.emplace_back(item);
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  return items;
}

}  // namespace glimmet::core
