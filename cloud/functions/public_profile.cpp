/*
 * Derives the two computed parts of a public profile, the readable base of a handle and the member
 * number, as pure functions of their arguments.
 */
#include "cloud/functions/public_profile.hpp"

#include <cctype>
#include <cmath>

namespace glimmet::cloud::functions {

std::string slug_base(std::string_view display_name) {
  std::string slug;
  bool dash = false;
  for (unsigned char c : display_name) {
    if (std::isalnum(c)) {
      // A run of other characters becomes one dash, written only once another letter or digit
      // follows, so a slug never starts with one.
      if (dash && !slug.empty()) slug.push_back('-');
      slug.push_back(static_cast<char>(std::tolower(c)));
      dash = false;
    } else {
      dash = true;
    }
    if (slug.size() >= 24) break;
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "glimmet" : slug;
}

std::int64_t swarm_index(const std::string& uid, const std::string& email,
                         const std::vector<std::string>& admin_emails) {
  for (std::size_t i = 0; i < admin_emails.size() && i < 2; ++i)
    if (email == admin_emails[i]) return static_cast<std::int64_t>(i) + 1;
  if (uid.empty()) return 42;
  // The same running value as the UI computes: c + (int32(h) << 5) - h.
  double h = 0;
  // Traced for "ab": 'a' gives 97, then 98 + (97 << 5) - 97 = 3105, and the result is 3105 + 137 =
  // 3242.
  for (unsigned char c : uid) {
    const auto low = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int64_t>(std::fmod(h, 4294967296.0))));
    const auto shifted = static_cast<std::int32_t>(static_cast<std::uint32_t>(low) << 5);
    h = c + static_cast<double>(shifted) - h;
  }
  // Hashed numbers run from 137 to 420136, clear of 1, 2 and 42.
  return static_cast<std::int64_t>(std::fmod(std::fabs(h), 420000.0)) + 137;
}

}  // namespace glimmet::cloud::functions
