#pragma once
// Strict reading of request bodies: an unknown field, a missing required one
// or one of the wrong type is refused with the given error, before anything
// changes.

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/errors.hpp"

namespace glimmet::cloud {

class RequestFields {
 public:
  // `code` is the error code used for malformed bodies, e.g. "invalid-argument".
  RequestFields(const nlohmann::json& body, std::initializer_list<std::string_view> allowed,
                std::string code = "invalid-argument");

  std::string text(std::string_view name) const;  // required string
  std::optional<std::string> optional_text(std::string_view name) const;
  // null given explicitly (a field to clear) vs. not given at all
  bool is_null(std::string_view name) const;
  bool has(std::string_view name) const { return body_.contains(name); }
  const nlohmann::json& value(std::string_view name) const;  // required, any type
  const nlohmann::json* optional(std::string_view name) const;

  [[noreturn]] void fail(const std::string& message) const;

 private:
  const nlohmann::json& body_;
  std::string code_;
};

}  // namespace glimmet::cloud
