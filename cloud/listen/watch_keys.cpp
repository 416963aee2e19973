/*
 * Builds the strings by which ChangeHub matches commits to waiting polls. A write passes through
 * add_write_keys and a live query through query_key; both make their field keys with field_key, so
 * equal collection, field and value give the same key on both sides. A change to how field_key
 * encodes or refuses a value therefore applies to both sides together.
 */
#include "cloud/listen/watch_keys.hpp"

#include <algorithm>
#include <cstdint>

#include "cloud/documents/document_store.hpp"
#include "cloud/documents/value.hpp"

namespace glimmet::cloud::listen {
namespace {

// Longer texts are message bodies and the like, never what a query filters on.
constexpr std::size_t kMaxKeyedText = 1024;

// Strings are tested first because is_primitive is true for them too and would let long ones past
// the limit, which counts bytes.
bool keyed(const nlohmann::json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>().size() <= kMaxKeyedText;
  return value.is_primitive() || documents::is_timestamp(value);
}

// FNV-1a: short keys whatever the value; a collision only wakes a poll that
// then finds nothing new.
std::string hash_hex(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Fills from the right, four bits at a time, so small hashes keep their leading zeros: 0x2a ends
  // in "2a" after fourteen zeros.
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kDigits[hash & 15];
  return out;
}

void add_field_keys(std::vector<WatchKey>& keys, const std::string& collection,
                    const nlohmann::json* data) {
  if (!data || !data->is_object()) return;
  for (const auto& [field, value] : data->items())
    if (auto key = field_key(collection, field, value)) keys.push_back(std::move(*key));
}

}  // namespace

std::optional<WatchKey> field_key(std::string_view collection, std::string_view field,
                                  const nlohmann::json& value) {
  if (!keyed(value) || field.find('.') != std::string_view::npos) return std::nullopt;
  WatchKey key;
  // The 18 is two separators plus sixteen hash digits.
  key.reserve(collection.size() + field.size() + 18);
  key.append(collection).push_back('\x1f');
  key.append(field).push_back('=');
  key.append(hash_hex(documents::order_key(value)));
  return key;
}

void add_write_keys(std::vector<WatchKey>& keys, const std::string& path,
                    const std::string& collection, const nlohmann::json* before,
                    const nlohmann::json* after) {
  keys.push_back(path);
  keys.push_back(collection);
  // The old values matter as well: when a field goes from "a" to "b", queries on "a" lose the
  // document and must wake too.
  add_field_keys(keys, collection, before);
  add_field_keys(keys, collection, after);
}

WatchKey query_key(const documents::Query& query) {
  // One key is enough, since a matching document holds every value the query asks for; the first
  // equality that can be keyed wins.
  for (const auto& [field, value] : query.equalities)
    if (auto key = field_key(query.collection, field, value)) return std::move(*key);
  return query.collection;
}

}  // namespace glimmet::cloud::listen
