#pragma once
// Documents in the SQLite database: each read on a reader thread in one
// read transaction, each batch on the writer thread in one write
// transaction. The writer thread is the only writer, so it keeps the last
// commit's version and time itself.

#include "cloud/documents/document_backend.hpp"

namespace glimmet::cloud::storage {
class SqliteDatabase;
}

namespace glimmet::cloud::documents {

class SqliteDocuments : public DocumentBackend {
 public:
  explicit SqliteDocuments(storage::SqliteDatabase& database);

  std::int64_t stored_version() override;
  net::awaitable<DocumentRead> get(rules::OptionalCaller caller, DocumentPath path) override;
  net::awaitable<QueryRead> query(rules::OptionalCaller caller, Query query) override;
  net::awaitable<TargetsRead> read_targets(rules::OptionalCaller caller,
                                           std::vector<Target> targets, bool access_only) override;
  net::awaitable<Committed> commit(CommitRequest request) override;
  net::awaitable<std::int64_t> writes_on(std::string uid, std::int64_t day) override;

 private:
  storage::SqliteDatabase& database_;
  // The last commit's version and time; only the writer thread touches them
  // once the backend is built.
  std::int64_t version_ = 0;
  std::int64_t commit_nanos_ = 0;
};

}  // namespace glimmet::cloud::documents
