/*
 * Converts between bytes and base64 text, with one encoder and one decoder shared by both
 * alphabets. The public functions only choose an alphabet or look-up table, the padding and how
 * strictly the tail is judged. Both directions handle whole groups in a loop, three bytes against
 * four characters, and then treat a shorter tail separately. The decoder collects bad characters
 * in a flag while it writes and discards the output at the end if the flag is set.
 */
#include "core/base64.hpp"

#include <array>
#include <cstdint>

namespace glimmet::core {
namespace {

constexpr std::string_view kStandardAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Valid sextets are below 64, so one high bit marks every invalid byte and the
// hot loop can OR them together and check once at the end.
constexpr unsigned char kInvalid = 0x80;

using DecodeTable = std::array<unsigned char, 256>;

constexpr DecodeTable make_decode_table(std::string_view alphabet) {
  DecodeTable table{};
  // Every byte starts out invalid, so only the 64 characters entered below can decode.
  table.fill(kInvalid);
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    // The cast matters where char is signed: a negative index would fall outside the table.
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
  }
  return table;
}

constexpr DecodeTable kStandardTable = make_decode_table(kStandardAlphabet);
constexpr DecodeTable kUrlTable = make_decode_table(kUrlAlphabet);

// Returns an empty string for empty input. Without padding, a tail of one byte gives two
// characters and a tail of two bytes gives three.
std::string encode(std::string_view bytes, std::string_view alphabet, bool pad) {
  const std::size_t full = bytes.size() / 3;
  const std::size_t rest = bytes.size() % 3;
  const std::size_t tail = rest == 0 ? 0 : (pad ? 4 : rest + 1);
  // Filling with '=' up front means the tail code writes only real characters and any padding is
  // already in place.
  std::string out(full * 4 + tail, '=');

  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* o = out.data();
  for (std::size_t i = 0; i < full; ++i, in += 3, o += 4) {
    // "Man" becomes 0x4D616E, which splits into the sextets 19, 22, 5 and 46 and is written as
    // "TWFu".
    const std::uint32_t v = std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    o[0] = alphabet[v >> 18];
    o[1] = alphabet[(v >> 12) & 63];
    o[2] = alphabet[(v >> 6) & 63];
    o[3] = alphabet[v & 63];
  }
  if (rest > 0) {
    // The absent bytes count as zero. A lone "M" gives 0x4D0000, sextets 19 and 16, hence "TQ"
    // and, when padded, "TQ==".
    std::uint32_t v = std::uint32_t{in[0]} << 16;
    if (rest == 2) v |= std::uint32_t{in[1]} << 8;
    o[0] = alphabet[v >> 18];
    o[1] = alphabet[(v >> 12) & 63];
    if (rest == 2) o[2] = alphabet[(v >> 6) & 63];
  }
  return out;
}

enum class Tail { strict, lenient };

std::optional<std::string> decode(std::string_view text, const DecodeTable& table,
                                  Tail tail = Tail::strict) {
  // Padding is only meaningful on a whole number of quads; anywhere else the
  // '=' stays in the text and fails the table look-up.
  if (!text.empty() && text.size() % 4 == 0 && text.back() == '=') {
    // The length is a non-zero multiple of four here, so at least three characters remain and
    // reading back() again is valid.
    text.remove_suffix(1);
    if (text.back() == '=') text.remove_suffix(1);
  }
  const std::size_t full = text.size() / 4;
  const std::size_t rest = text.size() % 4;
  // One leftover character carries six bits, too few for a byte.
  if (rest == 1) return std::nullopt;

  // A tail of two characters yields one byte, and a tail of three yields two.
  std::string out(full * 3 + (rest == 0 ? 0 : rest - 1), '\0');
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  unsigned invalid = 0;
  for (std::size_t i = 0; i < full; ++i, in += 4, o += 3) {
    const unsigned a = table[in[0]], b = table[in[1]], c = table[in[2]], d = table[in[3]];
    invalid |= a | b | c | d;
    const std::uint32_t v = a << 18 | b << 12 | c << 6 | d;
    o[0] = static_cast<unsigned char>(v >> 16);
    o[1] = static_cast<unsigned char>(v >> 8);
    o[2] = static_cast<unsigned char>(v);
  }
  if (rest >= 2) {
    const unsigned a = table[in[0]], b = table[in[1]];
    const unsigned c = rest == 3 ? table[in[2]] : 0;
    invalid |= a | b | c;
    // Bits beyond the last whole byte must be zero, or two texts would decode
    // to the same bytes.
    const unsigned unused = rest == 2 ? (b & 0x0F) : (c & 0x03);
    // "TR" ends in sextet 17, whose low four bits are 1, so strict mode refuses it while lenient
    // mode drops those bits and returns "M".
    if (unused != 0 && tail == Tail::strict) return std::nullopt;
    const std::uint32_t v = a << 18 | b << 12 | c << 6;
    o[0] = static_cast<unsigned char>(v >> 16);
    if (rest == 3) o[1] = static_cast<unsigned char>(v >> 8);
  }
  // This has to come before out is returned, since invalid characters have put meaningless bytes
  // into it.
  if (invalid & kInvalid) return std::nullopt;
  return out;
}

}  // namespace

std::string base64_encode(std::string_view bytes) { return encode(bytes, kStandardAlphabet, true); }

std::string base64url_encode(std::string_view bytes, bool pad) {
  return encode(bytes, kUrlAlphabet, pad);
}

std::optional<std::string> base64_decode(std::string_view text) {
  return decode(text, kStandardTable);
}

std::optional<std::string> base64_decode_lenient(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  std::string packed;
  if (text.find_first_of(kBlanks) != std::string_view::npos) {
    packed.reserve(text.size());
    for (char c : text)
      if (kBlanks.find(c) == std::string_view::npos) packed += c;
    // The view now points into packed, which therefore has to live until decode returns.
    text = packed;
  }
  // Padding goes whatever the length is, so "TQ=" is accepted here, while the strict decoder would
  // keep its '=' and fail.
  for (int i = 0; i < 2 && text.ends_with('='); ++i) text.remove_suffix(1);
  return decode(text, kStandardTable, Tail::lenient);
}

std::optional<std::string> base64url_decode(std::string_view text) {
  return decode(text, kUrlTable);
}

}  // namespace glimmet::core
