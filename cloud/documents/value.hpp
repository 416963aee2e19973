#pragma once
// Document values: JSON with two special forms. A time stamp is the map
// {"seconds":s,"nanoseconds":n}; in writes, {"__op":"serverTimestamp"} stands
// for the commit time and {"__op":"delete"} removes a field (merges and
// updates only). Values order as the hosted database orders them: null, then
// booleans, numbers, time stamps, strings, arrays, maps.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace glimmet::cloud::documents {

using nlohmann::json;

struct Timestamp {
  std::int64_t seconds = 0;
  std::int32_t nanoseconds = 0;

  static Timestamp from_nanos(std::int64_t nanos);
  std::int64_t nanos() const { return seconds * 1'000'000'000 + nanoseconds; }
  json to_json() const { return {{"seconds", seconds}, {"nanoseconds", nanoseconds}}; }
};

bool is_timestamp(const json& value);

// A byte string whose memcmp order is the value order above; equal values
// (1 and 1.0 included) have equal keys.
std::string order_key(const json& value);
// The key of one field of a stored document, or nullopt when it has none.
std::optional<std::string> order_key_of_field(std::string_view document_json,
                                              std::string_view field_path);

// Maps and arrays nest at most this deep in a document: the document's own
// fields are at depth 1. The one limit for whole documents, merges and the
// field paths of updates.
inline constexpr int kMaxNestingDepth = 20;

// Field paths are dot-separated names: "a.b" is field b of map a. Returns the
// number of names, the depth at which the path's value sits.
int validate_field_path(std::string_view field_path);
const json* find_field(const json& data, std::string_view field_path);

enum class Sentinel { none, server_timestamp, delete_field };
Sentinel sentinel_of(const json& value);

// Checks a written value: nesting depth, map keys, known sentinels only.
// `allow_delete`: a delete sentinel may stand at this level (merges, updates).
// `depth`: where the value sits (0 for a whole document, the number of names
// of its field path for an update).
void validate_value(const json& value, bool allow_delete, int depth = 0);

// A copy of `value` with server time stamps replaced by `commit_time`.
json resolve_sentinels(const json& value, const Timestamp& commit_time);

// Deep merge of `patch` into `target` (maps merge, anything else replaces);
// delete sentinels remove fields.
void merge_into(json& target, const json& patch, const Timestamp& commit_time);

// Sets or (delete sentinel) removes one field path, creating maps on the way.
void update_field(json& target, std::string_view field_path, const json& value,
                  const Timestamp& commit_time);

}  // namespace glimmet::cloud::documents
