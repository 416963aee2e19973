#pragma once
// Turns a request body into JSON: JSON bodies as they are, form bodies with
// nested fields ("a[b][]=1"), anything else as an empty object.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "server/frame/large_field.hpp"

namespace glimmet::server {

// Throws ApiError 400 "SyntaxError" for JSON that does not parse or whose top
// level is not an object or array.
nlohmann::json parse_body(std::string_view content_type, std::string_view body);

nlohmann::json parse_form(std::string_view body);

// Refuses what parse_body() refuses, with the same kinds of errors, without
// building or copying the body: a generous estimate of the memory its parsed
// form takes (so that a large body is parsed only once there is room for
// it), and where a top-level string member of that name is, when asked.
struct BodyCheck {
  std::size_t estimate = 0;
  std::optional<TextRange> member;
};
BodyCheck check_body(std::string_view content_type, std::string_view body,
                     std::string_view member_name = {});

}  // namespace glimmet::server
