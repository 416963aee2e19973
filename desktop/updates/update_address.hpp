#pragma once
// Which addresses the updater may fetch from, and where a redirect leads.
// Manifests and installers come over https; plain http is accepted only on
// this machine's loopback address (a release service run for tests), and a
// redirect never leaves https for http.

#include <optional>
#include <string>
#include <string_view>

#include "core/net/url.hpp"
#include "core/result.hpp"

namespace glimmet::host::updates {

// How many redirects one check or one download follows at most.
inline constexpr int kMaxRedirects = 3;

// True for 301, 302, 303, 307 and 308.
bool is_redirect_status(int status);

// The address itself when the updater may fetch it, else why not.
core::Result<net::Url, std::string> update_address(std::string_view text);

// The address a redirect from `from` to `location` (its Location header,
// absolute or relative) leads to, when the updater may follow it there.
core::Result<std::string, std::string> redirect_address(const net::Url& from,
                                                        std::string_view location);

}  // namespace glimmet::host::updates
