/*
 * Hands reads straight to the backend and sends the three kinds of commit through `apply`, which
 * limits the batch, awaits the backend's commit and then tells the change hub what was touched.
 * The kinds differ in the request they fill in: a caller with a quota, trusted writes, or an
 * account to remove.
 */
#include "cloud/documents/document_store.hpp"

#include "cloud/documents/commit_plan.hpp"
#include "cloud/errors.hpp"

namespace glimmet::cloud::documents {

DocumentStore::DocumentStore(DocumentBackend& backend, std::shared_ptr<listen::ChangeHub> hub,
                             StoreSettings settings)
    : backend_(backend), hub_(std::move(hub)), settings_(settings) {}

net::awaitable<DocumentRead> DocumentStore::get(rules::OptionalCaller caller, DocumentPath path) {
  return backend_.get(std::move(caller), std::move(path));
}

net::awaitable<QueryRead> DocumentStore::query(rules::OptionalCaller caller, Query query) {
  return backend_.query(std::move(caller), std::move(query));
}

net::awaitable<TargetsRead> DocumentStore::read_targets(rules::OptionalCaller caller,
                                                        std::vector<Target> targets,
                                                        bool access_only) {
  return backend_.read_targets(std::move(caller), std::move(targets), access_only);
}

net::awaitable<CommitResult> DocumentStore::apply(CommitRequest request_in) {
  auto request = std::move(request_in);
  // Counts the writes handed in. An account removal arrives here with an empty list, so it passes
  // however much the account owns.
  if (request.writes.size() > kMaxBatchWrites)
    throw invalid_argument("A batch holds at most 500 writes.");
  auto pending_commit = backend_.commit(std::move(request));
  auto committed = co_await std::move(pending_commit);
  // Has to follow the await: a refused commit throws there, and live queries hear nothing of it.
  // The keys are moved away, but the result stays whole for the return below.
  hub_->publish(committed.result.version, std::move(committed.keys));
  co_return std::move(committed.result);
}

net::awaitable<CommitResult> DocumentStore::commit(rules::OptionalCaller caller_in,
                                                   std::vector<Write> writes_in) {
  CommitRequest request;
  request.caller = std::move(caller_in);
  request.writes = std::move(writes_in);
  request.daily_write_quota = settings_.daily_write_quota;
  auto pending = apply(std::move(request));
  co_return co_await std::move(pending);
}

net::awaitable<CommitResult> DocumentStore::commit_as_service(std::vector<Write> writes_in) {
  CommitRequest request;
  request.writes = std::move(writes_in);
  request.trusted = true;
  auto pending = apply(std::move(request));
  co_return co_await std::move(pending);
}

net::awaitable<CommitResult> DocumentStore::remove_account_documents(std::string uid_in) {
  CommitRequest request;
  request.trusted = true;
  request.remove_account = std::move(uid_in);
  auto pending = apply(std::move(request));
  co_return co_await std::move(pending);
}

net::awaitable<void> DocumentStore::require_quota_left(rules::OptionalCaller caller_in) {
  auto caller = std::move(caller_in);
  const auto quota = settings_.daily_write_quota;
  // Signed-out callers and a quota of 0 pass without a database read.
  if (!caller || quota <= 0) co_return;
  auto pending_read = backend_.writes_on(caller->uid, day_of(now_nanos()));
  const std::int64_t spent = co_await std::move(pending_read);
  // With a quota of 100, a count of 99 passes and 100 throws. Nothing is charged here; that
  // happens in the commit itself.
  if (spent >= quota) throw resource_exhausted();
}

}  // namespace glimmet::cloud::documents
