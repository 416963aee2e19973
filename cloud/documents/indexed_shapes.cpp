/*
 * Matches queries to a fixed list of shapes and builds the byte keys that documents are filed
 * under and queries look up. Both `shape_key` versions walk the shape's fields in the same order
 * with the same encoding, so equal values give equal keys.
 */
#include "cloud/documents/indexed_shapes.hpp"

#include <algorithm>

namespace glimmet::cloud::documents {
namespace {

// A four-byte length, high byte first, precedes the part: "ab" becomes 00 00 00 02 61 62. Without
// it, "a","bc" and "ab","c" would share a key.
void append_part(std::string& key, const std::string& part) {
  const auto size = static_cast<std::uint32_t>(part.size());
  for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<char>(size >> shift));
  key += part;
}

}  // namespace

const std::vector<IndexedShape>& indexed_shapes() {
  static const std::vector<IndexedShape> shapes = {
      IndexedShape{"chats", "chats_by_user_updated", {"userId"}, "updatedAt"},
      IndexedShape{
          "feedback", "feedback_by_vote", {"chatId", "persona", "feedbackType"}, "timestamp"},
      IndexedShape{"feedback", "feedback_by_time", {}, "timestamp"},
  };
  return shapes;
}

const IndexedShape* find_shape(const Query& query) {
  for (const auto& shape : indexed_shapes()) {
    if (shape.collection != query.collection) continue;
    // An ordered query needs a shape with that very ordering field. An unordered one takes a shape
    // with any ordering, but not one without equality fields.
    if (query.order_field ? shape.order != *query.order_field : shape.equalities.empty()) continue;
    if (shape.equalities.size() != query.equalities.size()) continue;
    // The sizes are equal by now, so finding each shape field exactly once rules out both extra
    // filters and a field filtered twice.
    const bool same = std::all_of(shape.equalities.begin(), shape.equalities.end(), [&](auto f) {
      return std::count_if(query.equalities.begin(), query.equalities.end(),
                           [&](const auto& e) { return e.first == f; }) == 1;
    });
    if (same) return &shape;
  }
  return nullptr;
}

std::optional<std::string> shape_key(const IndexedShape& shape, const json& data) {
  std::string key;
  for (const auto field : shape.equalities) {
    const auto* value = find_field(data, field);
    if (!value) return std::nullopt;
    append_part(key, order_key(*value));
  }
  return key;
}

std::string shape_key(const IndexedShape& shape, const Query& query) {
  std::string key;
  for (const auto field : shape.equalities) {
    // Not checked for a miss: the shape must be one that `find_shape` returned for this query.
    const auto it = std::find_if(query.equalities.begin(), query.equalities.end(),
                                 [&](const auto& e) { return e.first == field; });
    append_part(key, order_key(it->second));
  }
  return key;
}

}  // namespace glimmet::cloud::documents
