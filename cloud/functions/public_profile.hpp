#pragma once
// ensurePublicProfile: the caller's public profile document, under a handle
// that is chosen once per account and never changes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glimmet::cloud::functions {

// "Ada Lovelace" -> "ada-lovelace": lower-case ASCII letters and digits
// joined by single dashes, at most 24 characters, "glimmet" when nothing is left.
std::string slug_base(std::string_view display_name);

// The member number the UI shows: 1 and 2 for the first two administrator
// addresses, otherwise a stable hash of the uid.
std::int64_t swarm_index(const std::string& uid, const std::string& email,
                         const std::vector<std::string>& admin_emails);

}  // namespace glimmet::cloud::functions
