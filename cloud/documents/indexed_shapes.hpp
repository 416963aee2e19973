#pragma once
// The composite indexes of the product's queries: a collection, its equality
// fields in index order, and its ordering field. SQLite indexes them with
// expression indexes (query_sql); PostgreSQL keeps the keys of each
// document in a table of their own (pg_documents).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/documents/document_types.hpp"

namespace glimmet::cloud::documents {

struct IndexedShape {
  std::string_view collection;
  std::string_view index;  // the index's name, in both databases
  std::vector<std::string_view> equalities;
  std::string_view order;
};

const std::vector<IndexedShape>& indexed_shapes();

// An index for the query's filters and ordering; a query without an ordering
// (ordered by id) uses an index that starts with its filters.
const IndexedShape* find_shape(const Query& query);

// The equality fields' ordering keys, each after its length: what a
// document of the shape's collection is filed under (nullopt when it lacks
// one of them), and what a query of the shape asks for.
std::optional<std::string> shape_key(const IndexedShape& shape, const json& data);
std::string shape_key(const IndexedShape& shape, const Query& query);

}  // namespace glimmet::cloud::documents
