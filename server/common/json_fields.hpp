#pragma once
// Reading caller-supplied JSON without trusting its shape: a field of the
// wrong type reads as absent.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace glimmet::server {

inline const nlohmann::json* field(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

inline std::optional<std::string> string_field(const nlohmann::json& object,
                                               std::string_view name) {
  const auto* value = field(object, name);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// A non-empty string field, else the fallback.
inline std::string text_or(const nlohmann::json& object, std::string_view name,
                           std::string_view fallback) {
  auto value = string_field(object, name);
  return value && !value->empty() ? std::move(*value) : std::string(fallback);
}

inline std::string trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

}  // namespace glimmet::server
