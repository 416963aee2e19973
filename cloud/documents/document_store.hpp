#pragma once
// Documents in SQLite: reads, atomic batches of writes and queries, each
// checked against the access rules. Writes run on the database's writer
// thread inside one transaction; a batch is acknowledged only after its
// commit is on disk, and then published to live queries. Reads hand out the
// stored JSON text as it is: answers splice it in instead of parsing and
// writing every document again.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud/documents/paths.hpp"
#include "cloud/documents/value.hpp"
#include "cloud/errors.hpp"
#include "cloud/listen/change_hub.hpp"
#include "cloud/rules/caller.hpp"
#include "cloud/storage/database.hpp"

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

struct StoreSettings {
  std::int64_t daily_write_quota = 0;  // per account; 0: unlimited
};

class DocumentStore {
 public:
  DocumentStore(storage::Database& database, std::shared_ptr<listen::ChangeHub> hub,
                StoreSettings settings);

  // The current commit version, read once at start-up.
  static std::int64_t stored_version(storage::Database& database);

  net::awaitable<DocumentRead> get(rules::OptionalCaller caller, DocumentPath path);
  net::awaitable<QueryRead> query(rules::OptionalCaller caller, Query query);
  // Several targets read at one version. `access_only`: only whether the
  // caller may read each (no results), as checked before a poll waits.
  net::awaitable<TargetsRead> read_targets(rules::OptionalCaller caller,
                                           std::vector<Target> targets, bool access_only);
  // Throws CloudError when a rule refuses any write; then nothing is written.
  net::awaitable<CommitResult> commit(rules::OptionalCaller caller, std::vector<Write> writes);
  // The service's own writes (callables, account deletion): no rules, no quota.
  net::awaitable<CommitResult> commit_as_service(std::vector<Write> writes);
  // Everything an account owns, removed in one commit: its own tree, its
  // conversations with their messages and its public shares; its feedback
  // stays without its account id.
  net::awaitable<CommitResult> remove_account_documents(std::string uid);
  // Throws resource-exhausted once the caller has spent today's write quota.
  net::awaitable<void> require_quota_left(rules::OptionalCaller caller);

 private:
  CommitResult commit_now(storage::Connection& db, const rules::OptionalCaller& caller,
                          const std::vector<Write>& writes, bool trusted);

  storage::Database& database_;
  std::shared_ptr<listen::ChangeHub> hub_;
  StoreSettings settings_;
  // The last commit's version and time; only the writer thread touches them
  // once the store is built.
  std::int64_t version_ = 0;
  std::int64_t commit_nanos_ = 0;
};

}  // namespace glimmet::cloud::documents
