#pragma once
// E-mail addresses as accounts are keyed by them. Look-alikes are one
// address: compatibility forms (full-width letters, non-breaking spaces) are
// folded by NFKC, blanks trimmed, letters lower-cased; characters that
// cannot be seen (zero-width spaces, joiners, format controls) are refused.

#include <string>
#include <string_view>

#include "cloud/storage/storage.hpp"

namespace glimmet::cloud::auth {

// The address's key form; throws auth/invalid-email when it is not an address.
std::string normalize_email(std::string_view email);

// Brings addresses stored in an earlier form to today's, so their accounts
// stay reachable by what their owners type. An address whose new form
// another account already holds, or that has no valid form, is left as it is.
// Returns how many were changed.
net::awaitable<int> renormalize_stored_emails(storage::Session& db);

}  // namespace glimmet::cloud::auth
