#pragma once
// Who may read, list, create, update and delete which documents. The whole
// policy is the table in rules.cpp; every read, write, query and live query
// passes through these checks before it touches the store.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cloud/rules/caller.hpp"

namespace glimmet::cloud::rules {

using nlohmann::json;

struct StoredDocument {
  json data;
  std::optional<std::string> creator;
};

// Reads another document (the chat above a message) for a rule that needs it;
// null when there is none. The document stays valid during the check.
using Lookup = std::function<const StoredDocument*(const std::string& path)>;

enum class Operation { read, create, update, remove };

// A document operation: `existing` is the stored document (read, update,
// remove), `incoming` the data after the write (create, update).
bool allows(Operation operation, const OptionalCaller& caller,
            const std::vector<std::string>& segments, const StoredDocument* existing,
            const json* incoming, const Lookup& lookup);

struct QueryShape {
  std::vector<std::pair<std::string, json>> equalities;  // field == value
};

// What a query may see once allowed.
struct QueryGrant {
  // Only documents this account created (the record's creator is not a field
  // the client can filter on, so the service narrows the query itself).
  std::optional<std::string> only_creator;
};

// nullopt: the query cannot be proven safe and is refused whole.
std::optional<QueryGrant> allows_query(const OptionalCaller& caller,
                                       const std::vector<std::string>& collection,
                                       const QueryShape& query, const Lookup& lookup);

}  // namespace glimmet::cloud::rules
