#include "core/text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace glimmet::core {
namespace {

// The largest size_t, so the end of the input stops the scan and not the count.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

TEST(SanitizeText, Cases) {
  // Literals are split after a hex escape where the next character is itself a hex digit: "\x01b"
  // would be read as the single byte 0x1b, not as 0x01 followed by b.
  const struct {
    const char* name;
    std::string_view input;
    // Counts code points kept before trimming, blanks included. For "   abc" and 4, three blanks
    // and the a use up the limit, and trimming then leaves "a"; the b is not fetched to make up
    // for the lost blanks.
    std::size_t max_chars;
    std::string_view expected;
  } cases[] = {
      {"plain text", "Ada Lovelace", 64, "Ada Lovelace"},
      {"C0 controls",
       "a\x01"
       "b\tc\nd\re\x1f"
       "f",
       64, "abcdef"},
      {"NUL", std::string_view("a\0b", 3), 64, "ab"},
      {"DEL",
       "a\x7f"
       "b",
       64, "ab"},
      {"C1 next line U+0085",
       "a\xc2\x85"
       "b",
       64, "ab"},
      {"C1 range edges",
       "\xc2\x80"
       "a\xc2\x9f",
       64, "a"},
      {"U+00A0 inside is kept",
       "a\xc2\xa0"
       "b",
       64,
       "a\xc2\xa0"
       "b"},
      {"two-byte characters count once", "h\xc3\xa9llo", 2, "h\xc3\xa9"},
      {"three-byte characters count once", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 2,
       "\xe6\x97\xa5\xe6\x9c\xac"},
      {"four-byte characters count once", "\xf0\x9f\x98\x80\xf0\x9f\x98\x81x", 2,
       "\xf0\x9f\x98\x80\xf0\x9f\x98\x81"},
      {"truncation then trim", "ab  cd", 3, "ab"},
      {"leading blanks count toward the limit", "   abc", 4, "a"},
      {"dropped characters do not count",
       "\x01\x02\xff"
       "abc",
       2, "ab"},
      {"zero limit", "abc", 0, ""},
      {"ASCII blanks trimmed", "  \t name \n ", 64, "name"},
      {"Unicode spaces trimmed",
       "\xe3\x80\x80\xc2\xa0\xe2\x80\x80\xe2\x80\x8a name \xe2\x80\x83\xe3\x80\x80", 64, "name"},
      {"inner spaces kept", "a \xe3\x80\x80 b", 64, "a \xe3\x80\x80 b"},
      {"invalid lead and stray continuation",
       "a\xff"
       "b\x80"
       "c",
       64, "abc"},
      {"overlong two-byte '/'",
       "a\xc0\xaf"
       "b",
       64, "ab"},
      {"overlong three-byte '/'",
       "a\xe0\x80\xaf"
       "b",
       64, "ab"},
      {"overlong four-byte euro sign",
       "a\xf0\x82\x82\xac"
       "b",
       64, "ab"},
      {"UTF-16 surrogate",
       "a\xed\xa0\x80"
       "b",
       64, "ab"},
      {"past U+10FFFF",
       "a\xf4\x90\x80\x80"
       "b",
       64, "ab"},
      {"truncated sequence at the end", "ab\xe2\x82", 64, "ab"},
      {"truncated sequence before ASCII",
       "a\xe2\x82"
       "b",
       64, "ab"},
      {"only controls and blanks", " \x01\t\xc2\x85\xc2\xa0\x7f \xe3\x80\x80", 64, ""},
      {"empty", "", 64, ""},
      {"no limit", "long enough", kNoLimit, "long enough"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sanitize_text(c.input, c.max_chars), c.expected);
  }
}

TEST(AsciiLower, LowersAsciiLettersAndLeavesEveryOtherByte) {
  EXPECT_EQ(ascii_lower("HTTPS://Example.COM/Path?Q=1"), "https://example.com/path?q=1");
  EXPECT_EQ(ascii_lower("\xc3\x84pfel \xc3\x9c @[`{"), "\xc3\x84pfel \xc3\x9c @[`{");
  EXPECT_EQ(ascii_lower(""), "");
}

}  // namespace
}  // namespace glimmet::core
