#pragma once
// A top-level string member of a JSON body, found in the body's text and left
// there: the base64 of an uploaded file is most of its request, and holding it
// once as text is enough. The rest of the body is parsed without it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace glimmet::server {

struct LargeField {
  std::string text;       // the whole body
  std::size_t begin = 0;  // the string's escaped content, between its quotes
  std::size_t end = 0;

  std::string_view escaped() const { return std::string_view(text).substr(begin, end - begin); }
};

struct TextRange {
  std::size_t begin;
  std::size_t end;
};

// The escaped content of the member `name` of the top-level object, when its
// value is a string; the last member of that name counts, as in parsing.
// `json` must be valid JSON (checked before).
std::optional<TextRange> find_top_level_string(std::string_view json, std::string_view name);

// The JSON text with that string's content removed (the member stays, as "").
std::string without_range(std::string_view json, TextRange range);

}  // namespace glimmet::server
