#pragma once
// What a commit announces and what a live query waits on. A written document
// touches its own path, its collection, and one key per top-level field value
// it held before or holds after the write. A query with an equality filter on
// a top-level field waits on that field's key, so a commit to one account's
// conversation wakes that account's list only; any other query waits on its
// collection.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/listen/change_hub.hpp"

namespace glimmet::cloud::documents {
struct Query;
}

namespace glimmet::cloud::listen {

// The key of `collection` documents whose `field` equals `value`, or nullopt
// for values that are not keyed (maps, arrays, long strings).
std::optional<WatchKey> field_key(std::string_view collection, std::string_view field,
                                  const nlohmann::json& value);

// Adds the keys of one written document; `before`/`after` may be null
// (created, deleted).
void add_write_keys(std::vector<WatchKey>& keys, const std::string& path,
                    const std::string& collection, const nlohmann::json* before,
                    const nlohmann::json* after);

// The key a live query waits on.
WatchKey query_key(const documents::Query& query);

}  // namespace glimmet::cloud::listen
