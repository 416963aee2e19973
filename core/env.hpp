#pragma once
// Typed reads of process environment variables, where set-but-empty counts
// as unset.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace glimmet::core {

std::optional<std::string> env_value(std::string_view name);
std::string env_or(std::string_view name, std::string_view fallback);
// The first of `names` with a non-empty value, tried in order.
std::optional<std::string> first_env(std::initializer_list<std::string_view> names);
// The value without surrounding blanks and line breaks; nullopt if nothing is
// left.
std::optional<std::string> env_trimmed(std::string_view name);

}  // namespace glimmet::core
