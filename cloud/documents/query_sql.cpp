/*
 * Builds the SELECT text and its list of values side by side. A query that find_shape recognises
 * gets a statement tied to one index, with field names written into the text; the generic branch
 * binds field names as well. Both compare and sort by order_key, so the keys computed here for the
 * request's values must match the ones SQL computes from the stored JSON. The caller binds the
 * values in vector order, the first to ?1.
 */
#include "cloud/documents/query_sql.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "cloud/documents/document_types.hpp"
#include "cloud/documents/indexed_shapes.hpp"

namespace glimmet::cloud::documents {
namespace {

constexpr std::string_view kSelect = "SELECT path, data, create_time, update_time FROM documents ";

// Names the parameter added last, so call it straight after emplace_back: with three values in the
// vector it gives ?3.
std::string placeholder(const std::vector<Parameter>& parameters) {
  return "?" + std::to_string(parameters.size());
}

}  // namespace

QuerySql build_query_sql(const Query& query, const std::optional<std::string>& only_creator) {
  QuerySql out;
  auto& p = out.parameters;
  const char* direction = query.descending ? " DESC" : " ASC";
  // SQLite takes a negative LIMIT as no limit.
  const std::int64_t limit = query.limit.value_or(-1);

  if (const auto* shape = find_shape(query)) {
    out.sql.append(kSelect).append("INDEXED BY ").append(shape->index);
    // The collection name and field names come from the table above, never
    // from the request.
    out.sql.append(" WHERE parent = '").append(shape->collection).append("'");
    for (const auto field : shape->equalities) {
      // The result is dereferenced unchecked, so each field of the shape must be among the query's
      // equalities.
      const auto& value =
          std::find_if(query.equalities.begin(), query.equalities.end(), [&](const auto& e) {
            return e.first == field;
          })->second;
      p.emplace_back(Blob{order_key(value)});
      out.sql.append(" AND order_key(data, '").append(field).append("') = ").append(placeholder(p));
    }
    // The field name is a literal because SQLite matches an expression index only against the same
    // expression, not one holding a parameter.
    const std::string order_expr = "order_key(data, '" + std::string(shape->order) + "')";
    if (query.order_field) out.sql.append(" AND ").append(order_expr).append(" IS NOT NULL");
    if (only_creator) {
      p.emplace_back(*only_creator);
      out.sql.append(" AND creator = ").append(placeholder(p));
    }
    p.emplace_back(limit);
    if (query.order_field) {
      out.sql.append(" ORDER BY ").append(order_expr).append(direction);
      out.sql.append(", path").append(direction);
    } else {
      out.sql.append(" ORDER BY path");
    }
    out.sql.append(" LIMIT ").append(placeholder(p));
    return out;
  }

  out.sql.append(kSelect);
  p.emplace_back(query.collection);
  out.sql.append("WHERE parent = ").append(placeholder(p));
  for (const auto& [field, value] : query.equalities) {
    p.emplace_back(field);
    out.sql.append(" AND order_key(data, ").append(placeholder(p)).append(") = ");
    p.emplace_back(Blob{order_key(value)});
    out.sql.append(placeholder(p));
  }
  if (only_creator) {
    p.emplace_back(*only_creator);
    out.sql.append(" AND creator = ").append(placeholder(p));
  }
  if (query.order_field) {
    p.emplace_back(*query.order_field);
    // The number is taken once and used twice: with one equality and no creator, ?4 serves both
    // the NULL test and the sort.
    const auto order_expr = "order_key(data, " + placeholder(p) + ")";
    out.sql.append(" AND ").append(order_expr).append(" IS NOT NULL");
    out.sql.append(" ORDER BY ").append(order_expr).append(direction).append(", path");
    out.sql.append(direction);
  } else {
    out.sql.append(" ORDER BY path");
  }
  p.emplace_back(limit);
  out.sql.append(" LIMIT ").append(placeholder(p));
  return out;
}

}  // namespace glimmet::cloud::documents
