#pragma once
// Semantic versions (2.0.0) and their precedence. A leading "v" is accepted.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmet::host::updates {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // Dot-separated pre-release identifiers; empty for a release.
  std::vector<std::string> pre_release;

  static std::optional<SemanticVersion> parse(std::string_view text);
};

// Precedence: build metadata is ignored; a pre-release sorts before its
// release; identifiers compare numerically when both are numbers, numbers
// before words, and a shorter list first when all shared ones are equal.
std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
inline bool operator==(const SemanticVersion& a, const SemanticVersion& b) {
  return (a <=> b) == 0;
}

}  // namespace glimmet::host::updates
