#pragma once
// Array literals that carry many rows in one parameter, for statements over
// whole arrays (unnest): '{"a","b",NULL}', '{1,2}', bytea elements in hex.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glimmet::cloud::storage::postgres {

std::string text_array(const std::vector<std::string>& items);
std::string nullable_array(const std::vector<std::optional<std::string>>& items);
std::string bigint_array(const std::vector<std::int64_t>& items);
// Bytes in bytea's hex input form ("\x0a1b"), for a nullable_array element.
std::optional<std::string> hex_bytes(const std::optional<std::string>& bytes);

}  // namespace glimmet::cloud::storage::postgres
