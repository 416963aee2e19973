#pragma once
// A top-level string member of a JSON body, left in the body's text (where
// check_json() found it): the base64 of an uploaded file is most of its
// request, and holding it once as text is enough. The rest of the body is
// parsed without it.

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

// The JSON text with that string's content removed (the member stays, as "").
std::string without_range(std::string_view json, TextRange range);

}  // namespace glimmet::server
