/*
 * Normalises text for comparison by folding it to lower-case words with single spaces, from which
 * the word list is then split.
 */
#include "tests/fakes/text_match.hpp"

#include <cctype>
#include <sstream>

namespace glimmet::fakes {

std::string folded(std::string_view text) {
  std::string out;
  // Starting as true drops leading separators; a trailing one is removed after the loop.
  bool space = true;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(std::tolower(c));
      space = false;
    } else if (!space) {
      out += ' ';
      space = true;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<std::string> folded_words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in(folded(text));
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

}  // namespace glimmet::fakes
