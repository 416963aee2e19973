#pragma once
// Base64 read straight from the escaped content of a JSON string (an upload
// left in its request's text), decoded as core::base64_decode_lenient decodes
// the unescaped string: blanks and line breaks skipped, padding optional,
// anything else outside the alphabet refused. No copy of the text is made.

#include <optional>
#include <string>
#include <string_view>

namespace glimmet::server {

std::optional<std::string> decode_base64_json(std::string_view escaped);

// The string's length once unescaped (bytes of UTF-8), for log lines.
std::size_t json_string_length(std::string_view escaped);

}  // namespace glimmet::server
