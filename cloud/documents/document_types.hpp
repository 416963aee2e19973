#pragma once
// What documents are as the store reads, writes and answers them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cloud/documents/paths.hpp"
#include "cloud/documents/value.hpp"
#include "cloud/errors.hpp"

namespace glimmet::cloud::documents {

constexpr std::size_t kMaxDocumentBytes = 1'048'576;
constexpr std::size_t kMaxBatchWrites = 500;

struct Snapshot {
  std::string path;
  bool exists = false;
  std::string data;  // the stored JSON text of the document's fields
  Timestamp create_time;
  Timestamp update_time;

  // Appends {"path", "exists", "data", "createTime", "updateTime"}.
  void append_json(std::string& out) const;
  json parsed_data() const { return exists ? json::parse(data) : json(); }
};

struct Write {
  enum class Kind { set, merge, update, create, remove };
  Kind kind = Kind::set;
  DocumentPath target;
  json data;  // set/merge/create: the document; update: {field path: value}
};

// Appends "documents":[...] for a query's result.
void append_documents(std::string& out, const std::vector<Snapshot>& documents);

struct CommitResult {
  std::int64_t version = 0;
  Timestamp commit_time;
  std::vector<std::string> paths;
};

struct Query {
  std::string collection;
  std::vector<std::string> segments;
  std::vector<std::pair<std::string, json>> equalities;
  std::optional<std::string> order_field;
  bool descending = false;
  std::optional<std::int64_t> limit;
};

struct DocumentRead {
  std::int64_t version = 0;  // every commit up to this one is reflected
  Snapshot snapshot;
};

struct QueryRead {
  std::int64_t version = 0;
  std::vector<Snapshot> documents;
};

// What a live query follows: one document or one query.
struct Target {
  std::optional<DocumentPath> document;
  std::optional<Query> query;
};

// One target's part of a read of several: its result, or why it is refused.
struct TargetRead {
  Snapshot document;              // a document target
  std::vector<Snapshot> matches;  // a query target
  std::optional<CloudError> error;
};

struct TargetsRead {
  std::int64_t version = 0;
  std::vector<TargetRead> results;  // one per target, in order
};

}  // namespace glimmet::cloud::documents
