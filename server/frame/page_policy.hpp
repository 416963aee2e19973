#pragma once
// What a browser is told about the service's answers. Every answer: no
// content-type sniffing, no framing by other sites, the origin alone as the
// referrer elsewhere. The UI's pages also get a Content-Security-Policy made
// from the page itself: scripts only from the service, from the origins the
// page's own script tags name (the identity client), and inline scripts by
// their hashes; no plugins, no foreign base or form targets.

#include <string>
#include <string_view>

#include "core/net/http_client.hpp"

namespace glimmet::server {

const net::Headers& security_headers();

std::string content_security_policy(std::string_view html);

}  // namespace glimmet::server
