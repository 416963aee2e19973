#pragma once
// How a file of the built UI goes out: the smallest stored form the browser
// accepts (the Brotli and gzip copies the UI build writes beside each text
// file), that form's validator, the file's cache lifetime, and the
// revalidation check.

#include <string>
#include <string_view>

#include "server/frame/static_site.hpp"

namespace glimmet::server {

struct Representation {
  StaticFile file;       // what is sent: the file itself or a compressed copy
  std::string encoding;  // its Content-Encoding: "br", "gzip", or empty
  bool varies = false;   // compressed copies exist: the answer depends on Accept-Encoding
};

// The stored form of `file` to send for this Accept-Encoding value. A copy
// counts only when it is a regular file (no link) at least as new as `file`.
Representation representation_for(const StaticFile& file, std::string_view accept_encoding);

// An If-None-Match value names `etag` (weak comparison) or is "*".
bool matches_etag(std::string_view if_none_match, std::string_view etag);

// Content-hashed build output is kept a year unchanged; the pages are
// checked with their validator on every use, so a new build shows at once;
// the other files (icons, pictures, the manifest) are kept for a day.
std::string_view cache_control_for(const StaticFile& file);

}  // namespace glimmet::server
