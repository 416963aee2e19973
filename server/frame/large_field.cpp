#include "server/frame/large_field.hpp"

#include <nlohmann/json.hpp>

namespace glimmet::server {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skip_spaces(std::string_view text, std::size_t at) {
  while (at < text.size() && is_space(text[at])) ++at;
  return at;
}

// `at` is on an opening quote; returns the position after the closing one.
std::size_t skip_string(std::string_view text, std::size_t at) {
  for (++at; at < text.size(); ++at) {
    if (text[at] == '\\')
      ++at;
    else if (text[at] == '"')
      return at + 1;
  }
  return text.size();
}

// `at` is on the first character of a value; returns the position after it.
std::size_t skip_value(std::string_view text, std::size_t at) {
  int depth = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      at = skip_string(text, at);
      if (depth == 0) return at;
      continue;
    }
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0) return at;
      if (--depth == 0) return at + 1;
    } else if (depth == 0 && (c == ',' || is_space(c))) {
      return at;
    }
    ++at;
  }
  return at;
}

// Whether a key's escaped text names `name`.
bool key_is(std::string_view escaped, std::string_view name) {
  if (escaped.find('\\') == std::string_view::npos) return escaped == name;
  if (escaped.size() > 6 * name.size() + 6) return false;
  const auto key = nlohmann::json::parse("\"" + std::string(escaped) + "\"", nullptr, false);
  return key.is_string() && key.get_ref<const std::string&>() == name;
}

}  // namespace

std::optional<TextRange> find_top_level_string(std::string_view json, std::string_view name) {
  std::size_t at = skip_spaces(json, 0);
  if (at >= json.size() || json[at] != '{') return std::nullopt;
  std::optional<TextRange> found;
  at = skip_spaces(json, at + 1);
  while (at < json.size() && json[at] == '"') {
    const std::size_t key_end = skip_string(json, at);
    const bool named = key_is(json.substr(at + 1, key_end - at - 2), name);
    at = skip_spaces(json, key_end);
    if (at >= json.size() || json[at] != ':') return std::nullopt;
    at = skip_spaces(json, at + 1);
    const std::size_t value_end = skip_value(json, at);
    if (named) {
      if (json[at] == '"')
        found = TextRange{at + 1, value_end - 1};
      else
        found.reset();
    }
    at = skip_spaces(json, value_end);
    if (at < json.size() && json[at] == ',') at = skip_spaces(json, at + 1);
  }
  return found;
}

std::string without_range(std::string_view json, TextRange range) {
  std::string out;
  out.reserve(json.size() - (range.end - range.begin));
  out.append(json.substr(0, range.begin));
  out.append(json.substr(range.end));
  return out;
}

}  // namespace glimmet::server
