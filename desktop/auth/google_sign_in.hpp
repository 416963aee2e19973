#pragma once
// Desktop Google sign-in: OAuth 2.0 authorization code with PKCE and OpenID
// Connect in the user's default browser, with Google's redirect taken on a
// loopback listener and the code exchanged by the desktop authentication
// service. Linking a calendar runs the same consent with the calendar scope
// and also answers the access token. One consent runs at a time in the
// process, whichever its purpose.

#include <functional>
#include <ostream>
#include <string>

#include "auth/auth_service_client.hpp"
#include "auth/sign_in_settings.hpp"
#include "core/net/asio.hpp"
#include "core/result.hpp"

namespace glimmet::host::auth {

// Hands the consent address to the system's default browser; false when the
// system refuses.
using OpenBrowser = std::function<net::awaitable<bool>(const std::string& url)>;

// The verified identity token, or the failure text (see sign_in_failure.hpp).
// The one diagnostic line (Google reported an OAuth error) goes to
// `diagnostics`. Every argument must outlive the returned awaitable.
net::awaitable<core::Result<std::string, std::string>> sign_in_with_google(
    const SignInSettings& settings, const std::string& client_id, const OpenBrowser& open_browser,
    std::ostream& diagnostics);

// A calendar link: the verified identity token (naming the account) and the
// access token for its calendar events, or the failure text.
net::awaitable<core::Result<GrantedTokens, std::string>> link_google_calendar(
    const SignInSettings& settings, const std::string& client_id, const OpenBrowser& open_browser,
    std::ostream& diagnostics);

}  // namespace glimmet::host::auth
