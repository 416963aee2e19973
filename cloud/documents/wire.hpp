#pragma once
// The document requests' JSON forms (see PROTOCOL.md) read into writes and
// queries, with every field checked.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cloud/documents/document_store.hpp"

namespace glimmet::cloud::documents {

std::vector<Write> parse_writes(const nlohmann::json& writes);
Query parse_query(const nlohmann::json& query);

// The body of a live-query poll: its target (one document or one query),
// the version the client last saw, and how long to wait for a change.
struct ListenRequest {
  std::optional<DocumentPath> document;
  std::optional<Query> query;
  std::string key;  // what the change hub is asked about
  std::optional<std::int64_t> since;
  std::int64_t wait_ms = 25'000;  // under common proxies' idle limits
};
ListenRequest parse_listen(const nlohmann::json& body);
nlohmann::json commit_to_json(const CommitResult& result);

}  // namespace glimmet::cloud::documents
