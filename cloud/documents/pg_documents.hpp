#pragma once
// Documents in PostgreSQL, shared by every instance. A read runs in one
// REPEATABLE READ transaction (its version and its documents from one
// snapshot). A commit locks the commit counter first, so commits of all
// instances are applied and numbered one after another, reads the documents
// its writes and rules need in one go, works the plan out (commit_plan),
// writes it with a few statements over whole arrays, logs what it touched
// and announces its version on the database's channel.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cloud/documents/document_backend.hpp"

namespace glimmet::cloud::storage::postgres {
class PgConnection;
class PgDatabase;
}  // namespace glimmet::cloud::storage::postgres

namespace glimmet::cloud::documents {

// One stored document: its JSON text, who created it, its times (nanoseconds
// since the epoch) and the commit that last wrote it.
struct StoredDocumentRow {
  std::string path;
  std::string parent;
  std::string text;
  std::optional<std::string> creator;
  std::int64_t create_time = 0;
  std::int64_t update_time = 0;
  std::int64_t version = 0;
};

// Writes documents as they stand (their own times and versions) with their
// composite index rows, in the caller's transaction: a copy from another
// database.
net::awaitable<void> write_documents(storage::postgres::PgConnection& db,
                                     std::vector<StoredDocumentRow> rows);

class PgDocuments : public DocumentBackend {
 public:
  explicit PgDocuments(storage::postgres::PgDatabase& database);

  std::int64_t stored_version() override;
  net::awaitable<DocumentRead> get(rules::OptionalCaller caller, DocumentPath path) override;
  net::awaitable<QueryRead> query(rules::OptionalCaller caller, Query query) override;
  net::awaitable<TargetsRead> read_targets(rules::OptionalCaller caller,
                                           std::vector<Target> targets, bool access_only) override;
  net::awaitable<Committed> commit(CommitRequest request) override;
  net::awaitable<std::int64_t> writes_on(std::string uid, std::int64_t day) override;

 private:
  storage::postgres::PgDatabase& database_;
};

}  // namespace glimmet::cloud::documents
