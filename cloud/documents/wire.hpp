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

nlohmann::json commit_to_json(const CommitResult& result);

// One target of a live-query poll as the client names it.
struct PolledTarget {
  std::string id;  // the client's name for it, echoed in the answer
  Target target;
  std::string key;  // what the change hub is asked about
  std::optional<std::int64_t> since;
  std::optional<CloudError> error;  // a target the service cannot follow
};

// A poll: every target of one client (or, in the single-target form, one).
struct ListenPoll {
  std::vector<PolledTarget> targets;
  bool single = false;            // {"target", "since"}: answered in that form too
  std::int64_t wait_ms = 25'000;  // under common proxies' idle limits
};
ListenPoll parse_listen(const nlohmann::json& body);

}  // namespace glimmet::cloud::documents
