/*
 * Works out what a read, a query or a commit may do against the documents a DocumentSource hands
 * out, and throws when it is refused. plan_commit runs the writes in order over two maps: `stored`
 * holds documents as the source gave them, `pending` what the batch has made of them so far. It
 * then adds the messages of deleted conversations and turns the final state of each touched path
 * into a planned row and watch keys. Nothing is written here, so an exception leaves no partial
 * result behind.
 */
#include "cloud/documents/commit_plan.hpp"

#include <algorithm>
#include <chrono>

#include "cloud/errors.hpp"
#include "cloud/listen/watch_keys.hpp"

namespace glimmet::cloud::documents {
namespace {

// "chats/" is 6 characters long, so the search starts at the id: "chats/c1" is a conversation,
// "chats/c1/messages/m1" is not.
bool is_conversation(std::string_view path) {
  return path.starts_with("chats/") && path.find('/', 6) == std::string_view::npos;
}

std::string parent_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

std::string size_error(const std::string& path, std::size_t size) {
  return "Document '" + path + "' cannot be written because its size (" + std::to_string(size) +
         " bytes) exceeds the maximum allowed size of 1,048,576 bytes.";
}

// Documents the rules read during one check, each loaded once.
class Lookups {
 public:
  explicit Lookups(DocumentSource& source) : source_(source) {}
  rules::Lookup lookup() {
    // The lambda uses this object's map, so the Lookups must outlive it. The pointers it returns
    // stay valid as more documents load, because unordered_map does not move its elements.
    return [this](const std::string& path) -> const rules::StoredDocument* {
      auto it = loaded_.find(path);
      if (it == loaded_.end()) {
        auto row = source_.load(path);
        std::optional<rules::StoredDocument> document;
        if (row) document = std::move(row->document);
        // A missing document is remembered as well, as an empty optional, so asking again does not
        // load again.
        it = loaded_.emplace(path, std::move(document)).first;
      }
      return it->second ? &*it->second : nullptr;
    };
  }

 private:
  DocumentSource& source_;
  std::unordered_map<std::string, std::optional<rules::StoredDocument>> loaded_;
};

}  // namespace

std::int64_t now_nanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Whole days since the epoch, in UTC: 172,800,000,000,000 ns is day 2.
std::int64_t day_of(std::int64_t nanos) { return nanos / (86'400LL * 1'000'000'000); }

// The path itself comes first, then its ancestors from the top down: "a/b/c/d/e/f" gives itself,
// "a/b" and "a/b/c/d".
std::vector<std::string> with_ancestors(const std::string& path) {
  std::vector<std::string> paths{path};
  // "a/b/c/d" -> "a/b": a prefix of an even number of segments is a document.
  int segments = 0;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (path[i] == '/' && ++segments % 2 == 0) paths.push_back(path.substr(0, i));
  return paths;
}

// The document is loaded before the check because the rules may judge by its content. A missing
// one is checked too: if allowed, the snapshot comes back with `exists` false; if refused, the
// error is the same as for a document that exists.
Snapshot read_document(DocumentSource& source, const rules::OptionalCaller& caller,
                       const DocumentPath& path) {
  Snapshot snapshot;
  snapshot.path = path.path;
  auto row = source.load(path.path);
  if (row) {
    snapshot.exists = true;
    snapshot.create_time = Timestamp::from_nanos(row->create_time);
    snapshot.update_time = Timestamp::from_nanos(row->update_time);
  }
  Lookups reads(source);
  if (!rules::allows(rules::Operation::read, caller, path.segments, row ? &row->document : nullptr,
                     nullptr, reads.lookup()))
    throw permission_denied();
  if (row) snapshot.data = std::move(row->text);
  return snapshot;
}

// Decides from the collection's segments and the query's equalities, without loading the documents
// it would match.
rules::QueryGrant query_grant(DocumentSource& source, const rules::OptionalCaller& caller,
                              const Query& query) {
  Lookups reads(source);
  auto grant = rules::allows_query(caller, query.segments, {query.equalities}, reads.lookup());
  if (!grant) throw permission_denied();
  return *grant;
}

// All working state is local, so when a source throws NeedsRead midway the backend can simply call
// again with more documents at hand. The whole batch shares one version and one commit time.
CommitPlan plan_commit(DocumentSource& source, const CommitRequest& request, std::int64_t version,
                       std::int64_t commit_nanos) {
  const auto& caller = request.caller;
  const bool trusted = request.trusted;
  CommitPlan plan;
  auto& result = plan.result;
  result.version = version;
  result.commit_time = Timestamp::from_nanos(commit_nanos);

  std::vector<Write> removals;
  if (request.remove_account) {
    // The list names documents as stored before the batch. Their removals run after the request's
    // own writes, so a write to one of them does not survive.
    for (const auto& path : source.account_documents(*request.remove_account)) {
      auto& write = removals.emplace_back();
      write.kind = Write::Kind::remove;
      write.target = parse_document_path(path);
    }
  }

  // Documents as stored before this commit, each read once (the rules ask
  // for a message's conversation at every message of the batch).
  std::unordered_map<std::string, std::optional<StoredRow>> stored;
  // The batch's own earlier writes are visible to its later ones (and to the
  // rules: a message written with its new chat finds that chat).
  std::unordered_map<std::string, std::optional<StoredRow>> pending;
  auto current = [&](const std::string& path) -> const std::optional<StoredRow>& {
    // An empty entry in `pending` counts as an answer: a document deleted earlier in the batch is
    // missing, even if `stored` still has it. So a remove followed by a create of the same path
    // succeeds.
    if (const auto it = pending.find(path); it != pending.end()) return it->second;
    auto it = stored.find(path);
    if (it == stored.end()) it = stored.emplace(path, source.load(path)).first;
    return it->second;
  };
  const rules::Lookup lookup = [&](const std::string& path) -> const rules::StoredDocument* {
    const auto& row = current(path);
    return row ? &row->document : nullptr;
  };

  std::vector<std::string> order;  // first-write order of paths
  auto apply = [&](const Write& write) {
    const auto& path = write.target.path;
    // Remains valid while the rules' lookups add entries to `stored`, since unordered_map keeps
    // references to its elements through a rehash.
    const auto& before = current(path);
    std::optional<StoredRow> after;
    switch (write.kind) {
      case Write::Kind::remove:
        // `after` stays empty, which stands for deletion from here on. Removing a missing document
        // is no error.
        break;
      case Write::Kind::create:
        if (before) throw already_exists("Document already exists: " + path);
        [[fallthrough]];
      case Write::Kind::set:
        after.emplace();
        after->document.data = resolve_sentinels(write.data, result.commit_time);
        break;
      case Write::Kind::merge:
        // Merge starts from the current fields, or from an empty object when there is no document;
        // set starts from nothing and drops the old fields.
        after.emplace();
        after->document.data = before ? before->document.data : json::object();
        merge_into(after->document.data, write.data, result.commit_time);
        break;
      case Write::Kind::update:
        if (!before) throw not_found("No document to update: " + path);
        after.emplace();
        after->document.data = before->document.data;
        for (const auto& [field, value] : write.data.items())
          update_field(after->document.data, field, value, result.commit_time);
        break;
    }
    if (after) {
      // Creation time and creator survive later writes. A document removed and created again in
      // one batch has no `before`, so it gets new ones.
      after->create_time = before ? before->create_time : commit_nanos;
      after->update_time = commit_nanos;
      after->document.creator =
          before ? before->document.creator
                 : (caller ? std::optional<std::string>(caller->uid) : std::nullopt);
    }
    if (!trusted) {
      // The operation follows from the effect, not from the kind of write: a set on an existing
      // document is checked as an update, on a missing one as a create.
      const auto operation = !after   ? rules::Operation::remove
                             : before ? rules::Operation::update
                                      : rules::Operation::create;
      if (!rules::allows(operation, caller, write.target.segments,
                         before ? &before->document : nullptr,
                         after ? &after->document.data : nullptr, lookup))
        throw permission_denied();
    }
    // Must be asked before the assignment below adds the path. `order` thus lists a path once,
    // while result.paths gets an entry per write: two writes to one document give one row and two
    // paths.
    if (!pending.contains(path)) order.push_back(path);
    pending[path] = std::move(after);
    result.paths.push_back(path);
  };
  for (const auto& write : request.writes) apply(write);
  for (const auto& write : removals) apply(write);

  // A conversation's messages go with it, in the same commit: afterwards
  // nobody could remove them, since the rules that guard them need it.
  for (std::size_t i = 0, written = order.size(); i < written; ++i) {
    // A copy, because push_back on `order` below may move its strings. `written` was fixed
    // beforehand, so the messages appended here are not visited themselves.
    const std::string path = order[i];
    // Goes by the final state: a conversation deleted and created again in the batch keeps its
    // messages.
    if (pending[path] || !is_conversation(path)) continue;
    const std::string below = path + "/";
    // Messages written in this same batch turn into deletions; they already have their place in
    // `order`.
    for (auto& [other, row] : pending)
      if (other.starts_with(below)) row.reset();
    for (auto& child : source.descendants(path)) {
      if (pending.contains(child)) continue;
      // Must run before the child enters `pending`, or current() would answer from there and
      // `stored` would lack the old fields.
      current(child);  // its fields name the live queries it leaves
      order.push_back(child);
      pending.emplace(std::move(child), std::nullopt);
    }
  }

  // Counts the requested writes alone: deleting a conversation with 50 messages charges 1.
  if (!trusted && caller && request.daily_write_quota > 0)
    plan.charged_writes = static_cast<std::int64_t>(request.writes.size());

  plan.rows.reserve(order.size());
  for (const auto& path : order) {
    auto& row = pending[path];
    auto& planned = plan.rows.emplace_back();
    planned.path = path;
    planned.parent = parent_of(path);
    planned.removed = !row;
    if (row) {
      // Serialized once, from the final state, so a document may exceed the limit between two
      // writes of the batch. The path's length counts towards the size.
      row->text = row->document.data.dump();
      if (row->text.size() + path.size() > kMaxDocumentBytes)
        throw invalid_argument(size_error(path, row->text.size() + path.size()));
    }
    // Compares with the state before the whole commit, not with a step inside the batch; null when
    // the document did not exist.
    const auto was = stored.find(path);
    const auto* before = was != stored.end() && was->second ? &was->second->document.data : nullptr;
    listen::add_write_keys(plan.keys, path, planned.parent, before,
                           row ? &row->document.data : nullptr);
    // Moved last, since the watch keys above still read the document's fields.
    if (row) planned.row = std::move(*row);
  }
  // std::unique drops only neighbouring duplicates, so the sort has to come first.
  std::sort(plan.keys.begin(), plan.keys.end());
  plan.keys.erase(std::unique(plan.keys.begin(), plan.keys.end()), plan.keys.end());
  return plan;
}

}  // namespace glimmet::cloud::documents
