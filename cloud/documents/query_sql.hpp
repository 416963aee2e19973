#pragma once
// Turns a query into SQL. The product's frequent query shapes have their own
// statements that name their index; any other query runs on the generic
// statement. Either way every value is a bound parameter.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cloud/storage/storage.hpp"

namespace glimmet::cloud::documents {

struct Query;

using storage::Blob;
using Parameter = storage::Value;

struct QuerySql {
  std::string sql;  // selects path, data, create_time, update_time
  std::vector<Parameter> parameters;
};

QuerySql build_query_sql(const Query& query, const std::optional<std::string>& only_creator);

}  // namespace glimmet::cloud::documents
