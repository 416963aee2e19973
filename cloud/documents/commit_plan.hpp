#pragma once
// What a batch of writes does, worked out against the documents it reads:
// each write applied in order (a later write sees the earlier ones), every
// write checked by the rules, a deleted conversation's messages deleted with
// it, the stored text of each document and the keys live queries wait on.
// Reads are checked here too. None of this touches a database: a
// DocumentSource hands out the stored documents, and the backend writes the
// plan in the same transaction as it read them.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cloud/documents/document_backend.hpp"
#include "cloud/rules/rules.hpp"

namespace glimmet::cloud::documents {

struct StoredRow {
  rules::StoredDocument document;
  std::int64_t create_time = 0;  // nanoseconds since the epoch
  std::int64_t update_time = 0;
  std::string text;  // the stored JSON text of document.data
};

// The stored documents of one transaction.
class DocumentSource {
 public:
  virtual ~DocumentSource() = default;
  virtual std::optional<StoredRow> load(const std::string& path) = 0;
  // Paths of every stored document below `path`.
  virtual std::vector<std::string> descendants(const std::string& path) = 0;
  // Paths of everything the account owns: its own tree, its conversations,
  // its public shares.
  virtual std::vector<std::string> account_documents(const std::string& uid) = 0;
};

// Thrown by a source that holds only what was read ahead, naming what it
// lacks: the backend reads it and works the plan out again.
struct NeedsRead {
  enum class Kind { document, descendants, account } kind;
  std::string key;
};

// One stored document after the commit: written (`removed` false) or deleted.
struct PlannedRow {
  std::string path;
  std::string parent;
  bool removed = false;
  StoredRow row;  // written documents only
};

struct CommitPlan {
  CommitResult result;
  std::vector<PlannedRow> rows;  // in first-write order
  std::vector<listen::WatchKey> keys;
  std::int64_t charged_writes = 0;  // against the caller's daily quota, when > 0
};

CommitPlan plan_commit(DocumentSource& source, const CommitRequest& request, std::int64_t version,
                       std::int64_t commit_nanos);

// One document as the caller may see it; permission-denied otherwise.
Snapshot read_document(DocumentSource& source, const rules::OptionalCaller& caller,
                       const DocumentPath& path);
// What a query may see; permission-denied when it may not run.
rules::QueryGrant query_grant(DocumentSource& source, const rules::OptionalCaller& caller,
                              const Query& query);

// The paths a transaction reads ahead for `path`: itself and the documents
// above it (the rules of a message read its conversation).
std::vector<std::string> with_ancestors(const std::string& path);

std::int64_t now_nanos();
std::int64_t day_of(std::int64_t nanos);

}  // namespace glimmet::cloud::documents
