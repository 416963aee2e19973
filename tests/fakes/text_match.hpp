#pragma once
// How the look-up fakes compare a query with a name: lower case, every run
// of other characters one space, trimmed ("Spider-Man: Far_From" → "spider
// man far from").

#include <string>
#include <string_view>
#include <vector>

namespace glimmet::fakes {

std::string folded(std::string_view text);

// The folded text's words.
std::vector<std::string> folded_words(std::string_view text);

}  // namespace glimmet::fakes
