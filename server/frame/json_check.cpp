/*
 * Walks JSON text once with an index and an explicit stack of open brackets, deciding whether
 * nlohmann's parser would take it and what the result would cost. run() is a small state machine:
 * value() and key() consume one item and settle what must follow, while run() itself handles
 * commas and closing brackets. They share i_, the next unread byte, and result_, where a failure
 * leaves its position. key() also marks the wanted top-level member through pending_member_, which
 * the next value() consumes to record the text range of its string.
 */
#include "server/frame/json_check.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace glimmet::server {
namespace {

// What nlohmann::json spends at most per value (node, container slack) and
// per object member (map node, key); strings add their bytes.
constexpr std::size_t kPerValue = 48;
constexpr std::size_t kPerMember = 96;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One checker serves one text: i_ only moves forward and is not reset, so run() is for a single
// call. Both views must outlive it.
class Checker {
 public:
  Checker(std::string_view text, std::string_view name) : s_(text), name_(name) {}

  JsonCheck run() {
    skip_spaces();
    Next next = Next::value;
    for (;;) {
      if (next == Next::value) {
        const auto after = value();
        if (!after) return result_;
        next = *after;
      } else if (next == Next::key) {
        if (!key()) return result_;
        next = Next::value;
      } else {
        skip_spaces();
        if (stack_.empty()) {
          // The parser ends its input at a NUL byte as well.
          if (i_ != s_.size() && s_[i_] != '\0') return fail_at(i_);
          result_.ok = true;
          return result_;
        }
        if (i_ >= s_.size()) return fail_at(i_);
        const char c = s_[i_];
        const char open = stack_.back();
        if (c == ',') {
          ++i_;
          // After a comma an item is required, which refuses trailing commas: in [1,] value()
          // meets the ']' and fails there.
          next = open == '{' ? Next::key : Next::value;
        } else if ((open == '{' && c == '}') || (open == '[' && c == ']')) {
          ++i_;
          stack_.pop_back();
        } else {
          return fail_at(i_);
        }
      }
    }
  }

 private:
  enum class Next { value, key, after_value };

  JsonCheck fail_at(std::size_t at) {
    result_.ok = false;
    result_.error_at = at;
    return result_;
  }
  bool fail(std::size_t at) {
    result_.error_at = at;
    return false;
  }
  std::optional<Next> failed(std::size_t at) {
    fail(at);
    return std::nullopt;
  }

  void skip_spaces() {
    while (i_ < s_.size() && is_space(s_[i_])) ++i_;
  }

  // One value, or the opening of a container; says what comes next.
  std::optional<Next> value() {
    skip_spaces();
    if (i_ >= s_.size()) return failed(i_);
    result_.estimate += kPerValue;
    const char c = s_[i_];
    // Taken and cleared at once, so the mark reaches only the value right after its key and not
    // the items nested inside it.
    const bool member_value = pending_member_;
    pending_member_ = false;
    if (c == '{' || c == '[') {
      if (member_value) result_.member.reset();  // the last member of the name wins
      ++i_;
      skip_spaces();
      // Empty containers have to close here, because key() and value() accept no closing bracket
      // as their first character.
      if (i_ < s_.size() && s_[i_] == (c == '{' ? '}' : ']')) {
        ++i_;
        return Next::after_value;
      }
      // A level of nesting costs one byte in this vector instead of a call frame, so deep input
      // does not use up the call stack here.
      stack_.push_back(c);
      return c == '{' ? Next::key : Next::value;
    }
    if (c == '"') {
      const std::size_t start = i_;
      if (!string()) return std::nullopt;
      if (member_value) {
        // Both quotes are left out: with the opening quote at 5 and i_ at 12 after the closing
        // one, the half-open range is 6 to 11. Its bytes stay out of the estimate.
        result_.member = TextRange{start + 1, i_ - 1};
      } else {
        result_.estimate += i_ - start;
      }
      return Next::after_value;
    }
    // A duplicate whose value is a number, true, false or null cancels an earlier range too.
    if (member_value) result_.member.reset();
    bool ok = false;
    if (c == 't')
      ok = literal("true");
    else if (c == 'f')
      ok = literal("false");
    else if (c == 'n')
      ok = literal("null");
    else if (c == '-' || is_digit(c))
      ok = number();
    else
      return failed(i_);
    if (!ok) return std::nullopt;
    return Next::after_value;
  }

  // A member's key and its colon; the value follows.
  bool key() {
    skip_spaces();
    if (i_ >= s_.size() || s_[i_] != '"') return fail(i_);
    const std::size_t start = i_;
    if (!string()) return false;
    result_.estimate += kPerMember + (i_ - start);
    // At size 1 the stack holds just the outermost '{', so equal names deeper down are not taken.
    // The substring drops both quotes.
    pending_member_ =
        stack_.size() == 1 && !name_.empty() && names_member(s_.substr(start + 1, i_ - start - 2));
    skip_spaces();
    if (i_ >= s_.size() || s_[i_] != ':') return fail(i_);
    ++i_;
    return true;
  }

  bool names_member(std::string_view escaped) const {
    if (escaped.find('\\') == std::string_view::npos) return escaped == name_;
    if (escaped.size() > 6 * name_.size() + 6) return false;
    const auto key = nlohmann::json::parse("\"" + std::string(escaped) + "\"", nullptr, false);
    return key.is_string() && key.get_ref<const std::string&>() == name_;
  }

  bool literal(std::string_view word) {
    for (std::size_t k = 0; k < word.size(); ++k)
      if (i_ + k >= s_.size() || s_[i_ + k] != word[k]) return fail(i_ + k);
    i_ += word.size();
    return true;
  }

  bool number() {
    const std::size_t start = i_;
    bool integer = true;
    if (s_[i_] == '-') ++i_;
    if (i_ >= s_.size()) return fail(i_);
    // A leading zero ends the whole part: in 01 the 1 is left unread, and run() then refuses it as
    // a stray byte.
    if (s_[i_] == '0') {
      ++i_;
    } else if (is_digit(s_[i_])) {
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    } else {
      return fail(i_);
    }
    if (i_ < s_.size() && s_[i_] == '.') {
      integer = false;
      ++i_;
      if (i_ >= s_.size() || !is_digit(s_[i_])) return fail(i_);
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      integer = false;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (i_ >= s_.size() || !is_digit(s_[i_])) return fail(i_);
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
    }
    const auto token = s_.substr(start, i_ - start);
    if (integer) {
      // Whole numbers that fit 64 bits stay integers; larger ones become doubles.
      std::int64_t signed_value = 0;
      std::uint64_t unsigned_value = 0;
      const auto* end = token.data() + token.size();
      // Signed is tried first, then unsigned: 18446744073709551615 fails the first read and passes
      // the second. What fits neither goes on to the double test.
      if (std::from_chars(token.data(), end, signed_value).ec == std::errc{}) return true;
      if (token[0] != '-' && std::from_chars(token.data(), end, unsigned_value).ec == std::errc{})
        return true;
    }
    // strtod needs a terminated string, which a slice of the text is not. 1e999 comes back
    // infinite and is refused with error_at on its first byte.
    const std::string copy(token);
    errno = 0;
    const double value = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(value)) {
      result_.number_out_of_range = true;
      return fail(start);
    }
    return true;
  }

  // A string from its opening quote to after its closing one: escapes,
  // surrogate pairs and UTF-8 as the parser checks them.
  bool string() {
    ++i_;
    for (;;) {
      if (i_ >= s_.size()) return fail(i_);
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return fail(i_);
      if (c == '\\') {
        if (!escape()) return false;
        continue;
      }
      if (c < 0x80) {
        ++i_;
        continue;
      }
      if (!utf8_sequence()) return false;
    }
  }

  // "\uXXXX" at i_ (on the backslash); its code unit, or -1.
  long unicode_unit(std::size_t at) const {
    // A position too near the end gives -1 as well, so callers may probe for a second unit without
    // checking bounds.
    if (at + 6 > s_.size() || s_[at] != '\\' || s_[at + 1] != 'u') return -1;
    long unit = 0;
    for (std::size_t k = 2; k < 6; ++k) {
      const int digit = hex_value(s_[at + k]);
      if (digit < 0) return -1;
      unit = unit * 16 + digit;
    }
    return unit;
  }

  bool escape() {
    if (i_ + 1 >= s_.size()) return fail(i_ + 1);
    switch (s_[i_ + 1]) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        i_ += 2;
        return true;
      case 'u':
        break;
      default:
        return fail(i_ + 1);
    }
    const long unit = unicode_unit(i_);
    if (unit < 0) return fail(i_);
    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail(i_);  // a low half alone
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = unicode_unit(i_ + 6);
      if (low < 0xDC00 || low > 0xDFFF) return fail(i_ + 6);
      i_ += 12;
      return true;
    }
    i_ += 6;
    return true;
  }

  // One multi-byte UTF-8 character (RFC 3629: no overlong forms, no
  // surrogates, nothing past U+10FFFF).
  bool utf8_sequence() {
    // Past the end reads as 0, which lies below each allowed range, so a cut-off character fails
    // without a length test of its own.
    const auto byte = [&](std::size_t k) {
      return i_ + k < s_.size() ? static_cast<unsigned char>(s_[i_ + k]) : 0u;
    };
    const unsigned b0 = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      // E0 80 80 would be an overlong NUL and ED A0 80 a surrogate; narrowing the second byte's
      // range refuses both.
      if (b0 == 0xE0) low = 0xA0;
      if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      if (b0 == 0xF0) low = 0x90;
      if (b0 == 0xF4) high = 0x8F;
    } else {
      return fail(i_);
    }
    const unsigned b1 = byte(1);
    if (b1 < low || b1 > high) return fail(i_ + 1);
    for (std::size_t k = 2; k < length; ++k)
      if (byte(k) < 0x80 || byte(k) > 0xBF) return fail(i_ + k);
    i_ += length;
    return true;
  }

  std::string_view s_;
  std::string_view name_;
  std::size_t i_ = 0;
  std::vector<char> stack_;
  bool pending_member_ = false;  // the next value is the named top-level member's
  JsonCheck result_;
};

}  // namespace

JsonCheck check_json(std::string_view text, std::string_view member_name) {
  return Checker(text, member_name).run();
}

}  // namespace glimmet::server
