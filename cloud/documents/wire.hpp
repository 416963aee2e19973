#pragma once
// The document requests' JSON forms (see PROTOCOL.md) read into writes and
// queries, with every field checked.

#include <nlohmann/json.hpp>
#include <vector>

#include "cloud/documents/document_store.hpp"

namespace glimmet::cloud::documents {

std::vector<Write> parse_writes(const nlohmann::json& writes);
Query parse_query(const nlohmann::json& query);
nlohmann::json commit_to_json(const CommitResult& result);

}  // namespace glimmet::cloud::documents
