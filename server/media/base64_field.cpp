/*
 * Decodes base64 in one pass over text that still carries its JSON escapes. Each turn of the loop
 * resolves one character, escaped or not, then skips it as a blank, counts it as padding or shifts
 * its six bits into a group that is written out every four symbols. Padding and a short last group
 * are settled after the loop. A second function walks the same escapes only to count bytes and,
 * unlike the decoder, doesn't reject bad ones.
 */
#include "server/media/base64_field.hpp"

#include <array>
#include <cstdint>

namespace glimmet::server {
namespace {

constexpr std::int8_t kNone = -1;

// Indexed by the byte itself, with kNone for the bytes outside the alphabet, so a lookup needs no
// range check.
constexpr std::array<std::int8_t, 256> make_table() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = kNone;
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kAlphabet.size(); ++i)
    table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr auto kTable = make_table();

bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of "\uXXXX" at `at` (on the 'u'), or -1.
long unicode_escape(std::string_view text, std::size_t at) {
  // The last of the four digits sits at at + 4, so that index has to exist.
  if (at + 4 >= text.size()) return -1;
  long value = 0;
  for (std::size_t i = 1; i <= 4; ++i) {
    const int digit = hex_value(text[at + i]);
    if (digit < 0) return -1;
    // For "002B" the value runs 0, 0, 2, then 2 * 16 + 11 = 43, a plus sign.
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

std::optional<std::string> decode_base64_json(std::string_view escaped) {
  std::string out;
  // An upper bound, as escapes and blanks only make the result shorter, so the string doesn't grow
  // while decoding.
  out.reserve(escaped.size() / 4 * 3 + 3);
  std::uint32_t quad = 0;
  std::size_t symbols = 0;  // alphabet characters seen
  std::size_t pads = 0;     // '=' after the last of them
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    auto c = static_cast<unsigned char>(escaped[i]);
    if (c == '\\') {
      if (++i >= escaped.size()) return std::nullopt;
      // Quotes, backslashes and backspaces are resolved like the rest and then refused by the
      // table lookup below.
      switch (escaped[i]) {
        case '"':
          c = '"';
          break;
        case '\\':
          c = '\\';
          break;
        case '/':
          c = '/';
          break;
        case 'b':
          c = '\b';
          break;
        case 'f':
          c = '\f';
          break;
        case 'n':
          c = '\n';
          break;
        case 'r':
          c = '\r';
          break;
        case 't':
          c = '\t';
          break;
        case 'u': {
          const long unit = unicode_escape(escaped, i);
          // Beyond ASCII nothing is base64 or a blank.
          if (unit < 0 || unit >= 0x80) return std::nullopt;
          c = static_cast<unsigned char>(unit);
          // Moves from the 'u' to the last digit; the loop's own step goes past it.
          i += 4;
          break;
        }
        default:
          return std::nullopt;
      }
    }
    if (is_blank(c)) continue;
    if (c == '=') {
      ++pads;
      continue;
    }
    const auto value = kTable[c];
    if (value == kNone || pads > 0) return std::nullopt;  // '=' only at the end
    quad = quad << 6 | static_cast<std::uint32_t>(value);
    if (++symbols % 4 == 0) {
      // The casts keep the low eight bits. "TWFu" has the values 19, 22, 5 and 46, which make
      // 0x4D616E, the bytes of "Man".
      out.push_back(static_cast<char>(quad >> 16));
      out.push_back(static_cast<char>(quad >> 8));
      out.push_back(static_cast<char>(quad));
      quad = 0;
    }
  }
  // Trailing padding as the lenient decoder takes it: two are dropped, and up
  // to two more when what is left is a whole number of quads.
  if (pads > 2) {
    // "TWE===" passes, as one pad is left and 3 + 1 is a whole quad; "TWFu===" fails because 4 + 1
    // is not.
    const std::size_t left = pads - 2;
    if (left > 2 || (symbols + left) % 4 != 0) return std::nullopt;
  }
  // One symbol holds six bits, too few for a byte. Two hold twelve, of which the last four are
  // dropped: "TQ" is 1232, and 1232 >> 4 is 77, an 'M'. Three give two bytes and drop two bits.
  // With no symbols at all the result is an empty string, not a failure.
  switch (symbols % 4) {
    case 1:
      return std::nullopt;
    case 2:
      out.push_back(static_cast<char>(quad >> 4));
      break;
    case 3:
      out.push_back(static_cast<char>(quad >> 10));
      out.push_back(static_cast<char>(quad >> 2));
      break;
  }
  return out;
}

std::size_t json_string_length(std::string_view escaped) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < escaped.size(); ++i, ++length) {
    if (escaped[i] != '\\' || i + 1 >= escaped.size()) continue;
    if (escaped[++i] != 'u') continue;
    const long unit = unicode_escape(escaped, i);
    i += 4;
    if (unit >= 0x80) length += unit >= 0x800 ? 2 : 1;  // UTF-8 bytes beyond the first
  }
  return length;
}

}  // namespace glimmet::server
