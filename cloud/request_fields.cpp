/*
 * Reads named fields from a JSON object and turns each mismatch into a CloudError with status 400
 * and the code given at construction. Unknown fields are refused in the constructor, while missing
 * or mistyped ones are refused when an accessor asks for them. The body is held by reference, so
 * it must outlive the reader and whatever value or optional returned.
 */
#include "cloud/request_fields.hpp"

#include <algorithm>

namespace glimmet::cloud {

RequestFields::RequestFields(const nlohmann::json& body,
                             std::initializer_list<std::string_view> allowed, std::string code)
    : body_(body), code_(std::move(code)) {
  if (!body_.is_object()) fail("The request body must be a JSON object.");
  for (const auto& [name, value] : body_.items())
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
      fail("Unknown field \"" + name + "\".");
}

void RequestFields::fail(const std::string& message) const {
  throw CloudError(400, code_, message);
}

std::string RequestFields::text(std::string_view name) const {
  const auto it = body_.find(name);
  if (it == body_.end() || !it->is_string())
    fail("\"" + std::string(name) + "\" must be a string.");
  return it->get<std::string>();
}

// Absent and null both give nullopt; use is_null to tell them apart.
std::optional<std::string> RequestFields::optional_text(std::string_view name) const {
  const auto it = body_.find(name);
  if (it == body_.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) fail("\"" + std::string(name) + "\" must be a string.");
  return it->get<std::string>();
}

bool RequestFields::is_null(std::string_view name) const {
  const auto it = body_.find(name);
  return it != body_.end() && it->is_null();
}

// A null value counts as present and is returned.
const nlohmann::json& RequestFields::value(std::string_view name) const {
  const auto it = body_.find(name);
  if (it == body_.end()) fail("\"" + std::string(name) + "\" is required.");
  return *it;
}

// nullptr means absent; an explicit null gives a pointer to a JSON null, which callers must check
// for themselves.
const nlohmann::json* RequestFields::optional(std::string_view name) const {
  const auto it = body_.find(name);
  return it == body_.end() ? nullptr : &*it;
}

}  // namespace glimmet::cloud
