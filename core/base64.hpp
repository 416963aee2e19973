#pragma once
// RFC 4648 base64 in the standard and URL-safe alphabets.
//
// Decoders are strict: padding is optional, but any character outside the
// alphabet, an impossible length or non-zero unused trailing bits makes the
// whole input invalid, so every byte string has exactly one accepted text.

#include <optional>
#include <string>
#include <string_view>

namespace glimmet::core {

std::string base64_encode(std::string_view bytes);
std::string base64url_encode(std::string_view bytes, bool pad = false);

std::optional<std::string> base64_decode(std::string_view text);
std::optional<std::string> base64url_decode(std::string_view text);

// The standard alphabet as uploads arrive from other encoders: blanks and
// line breaks are skipped, padding is optional anywhere a tail may end and
// unused trailing bits are ignored; any other character still refuses the
// whole text.
std::optional<std::string> base64_decode_lenient(std::string_view text);

}  // namespace glimmet::core
