/*
 * Writes vectors as PostgreSQL array literals, so that one text parameter can carry a whole column
 * of values.
 */
#include "cloud/storage/postgres/pg_arrays.hpp"

#include <string_view>

namespace glimmet::cloud::storage::postgres {
namespace {

// Quoting each element keeps commas, braces, empty strings and the word NULL plain text; inside
// the quotes only the quote and the backslash need escaping.
void append_element(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace

std::string text_array(const std::vector<std::string>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    append_element(out, items[i]);
  }
  out.push_back('}');
  return out;
}

std::string nullable_array(const std::vector<std::optional<std::string>>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    // A missing item is written without quotes, which is what makes PostgreSQL read it as null
    // rather than as text.
    if (items[i])
      append_element(out, *items[i]);
    else
      out.append("NULL");
  }
  out.push_back('}');
  return out;
}

std::string bigint_array(const std::vector<std::int64_t>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.push_back(',');
    out.append(std::to_string(items[i]));
  }
  out.push_back('}');
  return out;
}

// The bytes 0a 1b give \x0a1b, high half of each byte first. append_element then doubles the
// backslash, and the array parser undoes that.
std::optional<std::string> hex_bytes(const std::optional<std::string>& bytes) {
  if (!bytes) return std::nullopt;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\\x";
  for (const unsigned char c : *bytes) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out;
}

}  // namespace glimmet::cloud::storage::postgres
