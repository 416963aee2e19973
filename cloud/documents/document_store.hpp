#pragma once
// Documents: reads, atomic batches of writes and queries, each checked
// against the access rules, in whichever database holds them (a
// DocumentBackend). A batch is acknowledged only after its commit is
// durable, and then published to live queries. Reads hand out the stored
// JSON text as it is: answers splice it in instead of parsing and writing
// every document again.

#include <memory>
#include <string>
#include <vector>

#include "cloud/documents/document_backend.hpp"
#include "cloud/listen/change_hub.hpp"

namespace glimmet::cloud::documents {

struct StoreSettings {
  std::int64_t daily_write_quota = 0;  // per account; 0: unlimited
};

class DocumentStore {
 public:
  DocumentStore(DocumentBackend& backend, std::shared_ptr<listen::ChangeHub> hub,
                StoreSettings settings);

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
  net::awaitable<CommitResult> apply(CommitRequest request);

  DocumentBackend& backend_;
  std::shared_ptr<listen::ChangeHub> hub_;
  StoreSettings settings_;
};

}  // namespace glimmet::cloud::documents
