#pragma once
// Cleaning of short user-supplied text (names, titles) before it is stored or
// shown.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace glimmet::core {

// Drops invalid UTF-8 and every C0/C1 control character and DEL, keeps at most
// `max_chars` of the remaining code points, then trims white space (ASCII and
// Unicode, e.g. U+00A0, U+2000..U+200A, U+3000) from both ends. The result is
// valid UTF-8 and never ends inside a code point.
std::string sanitize_text(std::string_view utf8, std::size_t max_chars);

// ASCII letters in lower case; every other byte (UTF-8 included) unchanged.
std::string ascii_lower(std::string_view text);

// The items of a comma-separated list (a setting's value), without the white
// space around them; empty items are dropped.
std::vector<std::string> split_list(std::string_view text);

}  // namespace glimmet::core
