/*
 * Looks up environment variables through env_value, which the other functions build on, so they
 * share its rule that an empty value is no value, and results are copies that later changes to the
 * environment cannot affect.
 */
#include "core/env.hpp"

#include <cstdlib>
#include <utility>

namespace glimmet::core {

std::optional<std::string> env_value(std::string_view name) {
  // getenv needs a terminated name; a view may not end in one.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::string env_or(std::string_view name, std::string_view fallback) {
  auto value = env_value(name);
  // An empty variable therefore also yields the fallback.
  return value ? std::move(*value) : std::string(fallback);
}

std::optional<std::string> first_env(std::initializer_list<std::string_view> names) {
  for (const auto name : names) {
    if (auto value = env_value(name)) return value;
  }
  return std::nullopt;
}

std::optional<std::string> env_trimmed(std::string_view name) {
  const auto value = env_value(name);
  if (!value) return std::nullopt;
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const auto first = value->find_first_not_of(kBlanks);
  if (first == std::string::npos) return std::nullopt;
  const auto last = value->find_last_not_of(kBlanks);
  // Both positions are inclusive, hence the + 1: for " ab " they are 1 and 2, giving length 2. The
  // last position exists because the first was found.
  return value->substr(first, last - first + 1);
}

}  // namespace glimmet::core
