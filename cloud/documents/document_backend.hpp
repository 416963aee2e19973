#pragma once
// How one kind of database keeps documents: reads at one version, and
// batches of writes applied atomically with their commit version and time.
// The rules and the shape of a commit are the same everywhere (commit_plan);
// each database runs them its own way (SQLite on its writer thread,
// PostgreSQL on its connections).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cloud/documents/document_types.hpp"
#include "cloud/listen/change_hub.hpp"
#include "cloud/rules/caller.hpp"
#include "core/net/asio.hpp"

namespace glimmet::cloud::documents {

struct CommitRequest {
  rules::OptionalCaller caller;
  std::vector<Write> writes;
  // The service's own writes (callables, account deletion): no rules, no quota.
  bool trusted = false;
  // Everything this account owns, removed (added to `writes`).
  std::optional<std::string> remove_account;
  std::int64_t daily_write_quota = 0;  // per account; 0: unlimited
};

struct Committed {
  CommitResult result;
  std::vector<listen::WatchKey> keys;  // what live queries learn the commit touched
};

class DocumentBackend {
 public:
  virtual ~DocumentBackend() = default;

  // The last commit's version, read once at start-up.
  virtual std::int64_t stored_version() = 0;

  virtual net::awaitable<DocumentRead> get(rules::OptionalCaller caller, DocumentPath path) = 0;
  virtual net::awaitable<QueryRead> query(rules::OptionalCaller caller, Query query) = 0;
  virtual net::awaitable<TargetsRead> read_targets(rules::OptionalCaller caller,
                                                   std::vector<Target> targets,
                                                   bool access_only) = 0;
  // Throws CloudError when a rule refuses any write; then nothing is written.
  virtual net::awaitable<Committed> commit(CommitRequest request) = 0;
  // The account's document writes counted on `day` (days since the epoch, UTC).
  virtual net::awaitable<std::int64_t> writes_on(std::string uid, std::int64_t day) = 0;
};

}  // namespace glimmet::cloud::documents
