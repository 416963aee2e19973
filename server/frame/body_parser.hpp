#pragma once
// Turns a request body into JSON: JSON bodies as they are, form bodies with
// nested fields ("a[b][]=1"), anything else as an empty object.

#include <nlohmann/json.hpp>
#include <string_view>

namespace glimmet::server {

// Throws ApiError 400 "SyntaxError" for JSON that does not parse or whose top
// level is not an object or array.
nlohmann::json parse_body(std::string_view content_type, std::string_view body);

nlohmann::json parse_form(std::string_view body);

// Refuses what parse_body() refuses, with the same errors, without building
// the body; returns a generous estimate of the memory its parsed form takes,
// so that a large body is parsed only once there is room for it.
std::size_t check_body(std::string_view content_type, std::string_view body);

}  // namespace glimmet::server
