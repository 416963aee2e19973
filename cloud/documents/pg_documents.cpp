/*
 * Runs document reads and commits on PostgreSQL connections. The rule checks and the commit
 * planning are plain synchronous functions over a PgSource, a cache of rows for one transaction;
 * when they ask for something not yet read, `with_source` reads it and runs them again. Reads take
 * the version first and the documents after it. A commit locks the counter, preloads, plans,
 * charges the quota, writes documents with their index keys, and at last moves the counter, logs
 * its keys and notifies.
 */
#include "cloud/documents/pg_documents.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "cloud/documents/commit_plan.hpp"
#include "cloud/documents/indexed_shapes.hpp"
#include "cloud/errors.hpp"
#include "cloud/storage/postgres/pg_arrays.hpp"
#include "cloud/storage/postgres/pg_database.hpp"

namespace glimmet::cloud::documents {
namespace {

using storage::Access;
using storage::Blob;
using storage::Value;
using storage::Values;
using storage::postgres::bigint_array;
using storage::postgres::hex_bytes;
using storage::postgres::nullable_array;
using storage::postgres::PgConnection;
using storage::postgres::PgResult;
using storage::postgres::text_array;
namespace asio = net::asio;

// Commits kept in the log for instances catching up after a lost connection.
constexpr std::int64_t kLoggedCommits = 10'000;

// The search starts at 6, just past "chats/", so "chats/a" is a conversation and
// "chats/a/messages/m1" is not.
bool is_conversation(std::string_view path) {
  return path.starts_with("chats/") && path.find('/', 6) == std::string_view::npos;
}

// The documents of one transaction, read ahead; what was not read ahead is
// asked for with NeedsRead and read then.
class PgSource : public DocumentSource {
 public:
  // Two kinds of absence meet here. A path without an entry has not been read and throws
  // NeedsRead; an entry holding nullopt was read and has no document, which is a proper answer.
  std::optional<StoredRow> load(const std::string& path) override {
    const auto it = documents_.find(path);
    if (it == documents_.end()) throw NeedsRead{NeedsRead::Kind::document, path};
    return it->second;
  }
  std::vector<std::string> descendants(const std::string& path) override {
    const auto it = descendants_.find(path);
    if (it == descendants_.end()) throw NeedsRead{NeedsRead::Kind::descendants, path};
    return it->second;
  }
  std::vector<std::string> account_documents(const std::string& uid) override {
    const auto it = accounts_.find(uid);
    if (it == accounts_.end()) throw NeedsRead{NeedsRead::Kind::account, uid};
    return it->second;
  }

  net::awaitable<void> fetch(PgConnection& db, std::vector<std::string> paths_in) {
    auto paths = std::move(paths_in);
    // Rows already held are not read again. Repeats among the remaining paths do no harm: ANY
    // yields a row once, and the placeholder below goes in once.
    std::erase_if(paths, [this](const std::string& p) { return documents_.contains(p); });
    if (paths.empty()) co_return;
    auto reading = db.query(
        "SELECT path, data, creator, create_time, update_time FROM documents "
        "WHERE path = ANY(?1::text[])",
        {text_array(paths)});
    const auto rows = co_await std::move(reading);
    // Marks what was asked for as absent before the rows found overwrite their marks. Without this
    // a missing document would throw NeedsRead on each run, and `with_source` would loop forever.
    for (const auto& path : paths) documents_.emplace(path, std::nullopt);
    keep(rows);
  }

  // The documents below `path`, with their contents (their fields name the
  // live queries they leave when they go).
  net::awaitable<void> fetch_descendants(PgConnection& db, std::string path_in) {
    const auto path = std::move(path_in);
    if (descendants_.contains(path)) co_return;
    // Paths below sort between "path/" and "path0" ('0' follows '/').
    auto reading = db.query(
        "SELECT path, data, creator, create_time, update_time FROM documents "
        "WHERE path > ?1 AND path < ?2",
        {path + "/", path + "0"});
    const auto rows = co_await std::move(reading);
    // Indexing creates the entry even when no row came back, so an empty subtree counts as read.
    auto& below = descendants_[path];
    for (int r = 0; r < rows.rows(); ++r) below.emplace_back(rows.text(r, 0));
    keep(rows);
  }

  net::awaitable<void> fetch_account(PgConnection& db, std::string uid_in) {
    const auto uid = std::move(uid_in);
    if (accounts_.contains(uid)) co_return;
    // What an account owns comes from three places: its user document with the tree below it, the
    // chats filed under its `userId` in the key table, and the public shares it created.
    const std::string home = "users/" + uid;
    Query chats;
    chats.collection = "chats";
    chats.equalities.emplace_back("userId", uid);
    // Dereferenced unchecked, which relies on the list holding a chats shape whose one equality
    // field is `userId`. The query has no ordering, so that shape's ordering field does not
    // matter.
    const auto& shape = *find_shape(chats);
    auto reading = db.query(
        "SELECT path FROM documents WHERE path = ?1 OR (path > ?2 AND path < ?3) "
        "UNION ALL SELECT path FROM document_keys WHERE shape = ?4 AND eq = ?5 "
        "UNION ALL SELECT path FROM documents WHERE parent = 'publicShares' AND creator = ?6",
        {home, home + "/", home + "0", std::string(shape.index), Blob{shape_key(shape, chats)},
         uid});
    const auto rows = co_await std::move(reading);
    auto& owned = accounts_[uid];
    for (int r = 0; r < rows.rows(); ++r) owned.emplace_back(rows.text(r, 0));
    // The list above holds paths alone, so the contents are loaded next, along with whatever lies
    // below each conversation. Planning the removal then finds them here instead of asking for
    // them one by one.
    auto loading = fetch(db, owned);
    co_await std::move(loading);
    for (const auto& path : std::vector<std::string>(owned)) {
      if (!is_conversation(path)) continue;
      auto below = fetch_descendants(db, path);
      co_await std::move(below);
    }
  }

  // Each case must leave an entry for `need.key`, even if the database has nothing there; that is
  // what lets the retry in `with_source` get further each time.
  net::awaitable<void> provide(PgConnection& db, NeedsRead need) {
    switch (need.kind) {
      case NeedsRead::Kind::document: {
        auto reading = fetch(db, with_ancestors(need.key));
        co_await std::move(reading);
        break;
      }
      case NeedsRead::Kind::descendants: {
        auto reading = fetch_descendants(db, need.key);
        co_await std::move(reading);
        break;
      }
      case NeedsRead::Kind::account: {
        auto reading = fetch_account(db, need.key);
        co_await std::move(reading);
        break;
      }
    }
  }

 private:
  // Reads columns by position, so a query whose rows come here must select path, data, creator,
  // create_time and update_time in that order. The text is kept beside its parsed form, so it can
  // be handed out as stored.
  void keep(const PgResult& rows) {
    for (int r = 0; r < rows.rows(); ++r) {
      StoredRow row;
      row.text = std::string(rows.text(r, 1));
      row.document.data = json::parse(row.text);
      row.document.creator = rows.optional_text(r, 2);
      row.create_time = rows.integer(r, 3);
      row.update_time = rows.integer(r, 4);
      documents_[std::string(rows.text(r, 0))] = std::move(row);
    }
  }

  std::unordered_map<std::string, std::optional<StoredRow>> documents_;
  std::unordered_map<std::string, std::vector<std::string>> descendants_;
  std::unordered_map<std::string, std::vector<std::string>> accounts_;
};

// f(source) once the source holds everything it asks for.
template <class R, class F>
net::awaitable<R> with_source(PgConnection& db, PgSource& source, F f_in) {
  const auto f = std::move(f_in);
  // `f` starts over after each read: one document missing from the source means two runs. It must
  // therefore change nothing outside itself that a second run would spoil.
  for (;;) {
    // Carried out of the handler because C++ does not allow co_await inside a catch block.
    std::optional<NeedsRead> need;
    try {
      co_return f(source);
    } catch (const NeedsRead& missing) {
      need = missing;
    }
    auto providing = source.provide(db, *need);
    co_await std::move(providing);
  }
}

net::awaitable<std::int64_t> read_version(PgConnection& db) {
  // The row must exist, since its first cell is read without looking at the row count.
  auto reading = db.query("SELECT value FROM meta WHERE key = 'commit_version'", {});
  co_return (co_await std::move(reading)).integer(0, 0);
}

std::vector<std::string> ancestors_of_collection(const std::string& collection) {
  auto paths = with_ancestors(collection);
  paths.erase(paths.begin());  // the collection itself is no document
  return paths;
}

// Whatever a query needs that is not one of the indexed shapes: the
// collection's documents filtered and ordered here, as the indexes order.
std::vector<Snapshot> evaluate(const Query& query, const PgResult& rows) {
  struct Candidate {
    std::string key;
    Snapshot doc;
  };
  std::vector<std::string> wanted;
  // Encoded once here and compared with each row's encoded value below. The key table compares the
  // same encoding, so a filter means the same with and without an index.
  for (const auto& [field, value] : query.equalities) wanted.push_back(order_key(value));
  std::vector<Candidate> candidates;
  for (int r = 0; r < rows.rows(); ++r) {
    const auto text = rows.text(r, 1);
    const auto data = json::parse(text);
    bool match = true;
    for (std::size_t i = 0; match && i < query.equalities.size(); ++i) {
      const auto* value = find_field(data, query.equalities[i].first);
      match = value && order_key(*value) == wanted[i];
    }
    if (!match) continue;
    Candidate candidate;
    if (query.order_field) {
      const auto* value = find_field(data, *query.order_field);
      // A document without the ordering field drops out of the result, just as `k.ord IS NOT NULL`
      // drops it from an indexed query.
      if (!value) continue;
      candidate.key = order_key(*value);
    }
    candidate.doc.path = std::string(rows.text(r, 0));
    candidate.doc.exists = true;
    candidate.doc.data = std::string(text);
    candidate.doc.create_time = Timestamp::from_nanos(rows.integer(r, 2));
    candidate.doc.update_time = Timestamp::from_nanos(rows.integer(r, 3));
    candidates.push_back(std::move(candidate));
  }
  const bool descending = query.descending;
  // Equal keys fall back to the path, and descending order turns both around, as the indexed SQL
  // does. Keys 1, 1, 2 at paths a, b, c come out as c, b, a. Without an ordering field the keys
  // are all empty and the path alone decides.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [descending](const Candidate& a, const Candidate& b) {
                     const int c = a.key.compare(b.key);
                     const bool less = c != 0 ? c < 0 : a.doc.path < b.doc.path;
                     const bool greater = c != 0 ? c > 0 : a.doc.path > b.doc.path;
                     return descending ? greater : less;
                   });
  std::vector<Snapshot> out;
  // The limit is applied after filtering and sorting; without one, all the candidates are
  // returned.
  const auto limit =
      static_cast<std::size_t>(query.limit.value_or(static_cast<std::int64_t>(candidates.size())));
  for (std::size_t i = 0; i < candidates.size() && i < limit; ++i)
    out.push_back(std::move(candidates[i].doc));
  return out;
}

net::awaitable<std::vector<Snapshot>> run_query(PgConnection& db, PgSource& source,
                                                const rules::OptionalCaller& caller,
                                                const Query& query) {
  auto fetching = source.fetch(db, ancestors_of_collection(query.collection));
  co_await std::move(fetching);
  auto granting = with_source<rules::QueryGrant>(
      db, source, [&](PgSource& s) { return query_grant(s, caller, query); });
  // Settled before any result row is read. A grant tied to one creator becomes a condition in the
  // SQL below, so the limit counts rows this caller may have, and no others are fetched.
  const auto grant = co_await std::move(granting);
  // PostgreSQL takes LIMIT NULL as no limit, so one statement serves both cases.
  const Value limit = query.limit ? Value(*query.limit) : Value(nullptr);
  if (const auto* shape = find_shape(query)) {
    std::string sql =
        "SELECT d.path, d.data, d.create_time, d.update_time FROM document_keys k "
        "JOIN documents d ON d.path = k.path WHERE k.shape = ?1 AND k.eq = ?2 AND "
        "(?3::text IS NULL OR d.creator = ?3)";
    // A key row has a null `ord` when its document lacks the ordering field. Ordered queries skip
    // such rows; an unordered query using the same shape still lists them, by path.
    if (query.order_field) sql += " AND k.ord IS NOT NULL";
    if (query.order_field)
      sql += query.descending ? " ORDER BY k.ord DESC, k.path DESC" : " ORDER BY k.ord, k.path";
    else
      sql += " ORDER BY k.path";
    sql += " LIMIT ?4";
    auto reading =
        db.query(sql, {std::string(shape->index), Blob{shape_key(*shape, query)},
                       grant.only_creator ? Value(*grant.only_creator) : Value(nullptr), limit});
    const auto rows = co_await std::move(reading);
    std::vector<Snapshot> out;
    out.reserve(static_cast<std::size_t>(rows.rows()));
    for (int r = 0; r < rows.rows(); ++r) {
      Snapshot& doc = out.emplace_back();
      doc.path = std::string(rows.text(r, 0));
      doc.exists = true;
      doc.data = std::string(rows.text(r, 1));
      doc.create_time = Timestamp::from_nanos(rows.integer(r, 2));
      doc.update_time = Timestamp::from_nanos(rows.integer(r, 3));
    }
    co_return out;
  }
  // Carries no LIMIT, because `evaluate` has yet to filter: the first ten rows of the collection
  // might hold no match at all.
  auto reading = db.query(
      "SELECT path, data, create_time, update_time FROM documents WHERE parent = ?1 AND "
      "(?2::text IS NULL OR creator = ?2) ORDER BY path",
      {query.collection, grant.only_creator ? Value(*grant.only_creator) : Value(nullptr)});
  const auto rows = co_await std::move(reading);
  co_return evaluate(query, rows);
}

bool indexed_collection(std::string_view collection) {
  return std::any_of(indexed_shapes().begin(), indexed_shapes().end(),
                     [&](const IndexedShape& s) { return s.collection == collection; });
}

// Written documents and their composite index rows, as whole arrays.
class WrittenRows {
 public:
  void add(const StoredDocumentRow& row, const json& data) {
    paths_.push_back(row.path);
    parents_.push_back(row.parent);
    texts_.push_back(row.text);
    created_.push_back(row.create_time);
    updated_.push_back(row.update_time);
    versions_.push_back(row.version);
    creators_.push_back(row.creator);
    if (!indexed_collection(row.parent)) return;
    // Noted before any key is worked out, so the document's old key rows are cleared even if it
    // gets no new ones, such as a chat that has lost its `userId`.
    indexed_.push_back(row.path);
    for (const auto& shape : indexed_shapes()) {
      if (shape.collection != row.parent) continue;
      // One key row per shape that fits. Feedback with `chatId`, `persona` and `feedbackType` gets
      // two; without `persona` it gets just the one by time, whose shape has no equality fields
      // and so an empty key rather than none.
      auto eq = shape_key(shape, data);
      if (!eq) continue;
      // A missing ordering field does not keep the document out of the table: its `ord` is stored
      // as null.
      const auto* order = find_field(data, shape.order);
      key_shapes_.emplace_back(shape.index);
      key_paths_.push_back(row.path);
      key_eqs_.push_back(hex_bytes(*eq));
      key_ords_.push_back(
          hex_bytes(order ? std::optional<std::string>(order_key(*order)) : std::nullopt));
    }
  }

  net::awaitable<void> write(PgConnection& db) const {
    if (!paths_.empty()) {
      // An existing document keeps its parent, create_time and creator; the conflict clause
      // replaces data, update_time and version. A path may appear once per batch, since PostgreSQL
      // refuses to update one row twice in such a statement.
      auto writing = db.query(
          "INSERT INTO documents(path, parent, data, create_time, update_time, version, creator) "
          "SELECT * FROM unnest(?1::text[], ?2::text[], ?3::text[], ?4::bigint[], ?5::bigint[], "
          "?6::bigint[], ?7::text[]) ON CONFLICT (path) DO UPDATE SET data = excluded.data, "
          "update_time = excluded.update_time, version = excluded.version",
          {text_array(paths_), text_array(parents_), text_array(texts_), bigint_array(created_),
           bigint_array(updated_), bigint_array(versions_), nullable_array(creators_)});
      co_await std::move(writing);
    }
    // Clearing comes before inserting, because a changed field gives a new key and the row under
    // the old one would still be found.
    if (!indexed_.empty()) {
      auto clearing = db.query("DELETE FROM document_keys WHERE path = ANY(?1::text[])",
                               {text_array(indexed_)});
      co_await std::move(clearing);
    }
    if (!key_paths_.empty()) {
      auto keying = db.query(
          "INSERT INTO document_keys(shape, path, eq, ord) "
          "SELECT * FROM unnest(?1::text[], ?2::text[], ?3::bytea[], ?4::bytea[])",
          {text_array(key_shapes_), text_array(key_paths_), nullable_array(key_eqs_),
           nullable_array(key_ords_)});
      co_await std::move(keying);
    }
  }

 private:
  // Two sets of parallel arrays: `add` grows the document columns together and the key_ columns
  // together. They must stay equally long, as unnest pairs them by position and fills a short one
  // with nulls.
  std::vector<std::string> paths_, parents_, texts_, indexed_, key_shapes_, key_paths_;
  std::vector<std::int64_t> created_, updated_, versions_;
  std::vector<std::optional<std::string>> creators_, key_eqs_, key_ords_;
};

net::awaitable<void> write_plan(PgConnection& db, const CommitPlan& plan, std::int64_t version) {
  // Planned rows are split into paths to delete and rows to store, and each stored row is stamped
  // with this commit's version.
  std::vector<std::string> removed;
  WrittenRows written;
  for (const auto& planned : plan.rows) {
    if (planned.removed) {
      removed.push_back(planned.path);
      continue;
    }
    written.add({planned.path, planned.parent, planned.row.text, planned.row.document.creator,
                 planned.row.create_time, planned.row.update_time, version},
                planned.row.document.data);
  }
  if (!removed.empty()) {
    auto deleting =
        db.query("DELETE FROM documents WHERE path = ANY(?1::text[])", {text_array(removed)});
    co_await std::move(deleting);
  }
  auto writing = written.write(db);
  co_await std::move(writing);
}

}  // namespace

// Stores rows with the versions and times they carry: no rules, no counter, no log, no
// notification. It opens no transaction of its own, so whether the batch is atomic depends on the
// caller's. The text is parsed just to work out index keys.
net::awaitable<void> write_documents(PgConnection& db, std::vector<StoredDocumentRow> rows_in) {
  const auto rows = std::move(rows_in);
  WrittenRows written;
  for (const auto& row : rows) written.add(row, json::parse(row.text));
  auto writing = written.write(db);
  co_await std::move(writing);
}

PgDocuments::PgDocuments(storage::postgres::PgDatabase& database) : database_(database) {}

std::int64_t PgDocuments::stored_version() {
  return database_.run_now<std::int64_t>([this]() -> net::awaitable<std::int64_t> {
    std::int64_t version = 0;
    auto body = [&version](PgConnection& db) -> net::awaitable<void> {
      auto reading = read_version(db);
      version = co_await std::move(reading);
    };
    auto pending = database_.in_transaction(Access::read, body);
    co_await std::move(pending);
    co_return version;
  });
}

net::awaitable<DocumentRead> PgDocuments::get(rules::OptionalCaller caller_in,
                                              DocumentPath path_in) {
  const auto caller = std::move(caller_in);
  const auto path = std::move(path_in);
  DocumentRead read;
  // Captures by reference, which holds because this coroutine awaits `pending` before its locals
  // go away.
  auto body = [&](PgConnection& db) -> net::awaitable<void> {
    // Read ahead of the document, so what is read afterwards is at least as new as this version.
    // The other way round, the answer could claim a commit its snapshot does not show.
    auto versioning = read_version(db);
    read.version = co_await std::move(versioning);
    PgSource source;
    auto fetching = source.fetch(db, with_ancestors(path.path));
    co_await std::move(fetching);
    auto reading = with_source<Snapshot>(
        db, source, [&](PgSource& s) { return read_document(s, caller, path); });
    read.snapshot = co_await std::move(reading);
  };
  auto pending = database_.run(Access::read, body);
  co_await std::move(pending);
  co_return read;
}

net::awaitable<QueryRead> PgDocuments::query(rules::OptionalCaller caller_in, Query query_in) {
  const auto caller = std::move(caller_in);
  const auto query = std::move(query_in);
  QueryRead read;
  auto body = [&](PgConnection& db) -> net::awaitable<void> {
    auto versioning = read_version(db);
    read.version = co_await std::move(versioning);
    PgSource source;
    auto running = run_query(db, source, caller, query);
    read.documents = co_await std::move(running);
  };
  auto pending = database_.run(Access::read, body);
  co_await std::move(pending);
  co_return read;
}

net::awaitable<TargetsRead> PgDocuments::read_targets(rules::OptionalCaller caller_in,
                                                      std::vector<Target> targets_in,
                                                      bool access_only_in) {
  const auto caller = std::move(caller_in);
  const auto targets = std::move(targets_in);
  const bool access_only = access_only_in;
  TargetsRead read;
  auto body = [&](PgConnection& db) -> net::awaitable<void> {
    auto versioning = read_version(db);
    read.version = co_await std::move(versioning);
    // Gives each target its slot up front: results[i] answers targets[i], refused or not.
    read.results.assign(targets.size(), {});
    PgSource source;
    // Every document target and what its rules read, in one go.
    std::vector<std::string> paths;
    for (const auto& target : targets) {
      const auto more = target.document ? with_ancestors(target.document->path)
                                        : ancestors_of_collection(target.query->collection);
      paths.insert(paths.end(), more.begin(), more.end());
    }
    auto fetching = source.fetch(db, std::move(paths));
    co_await std::move(fetching);
    for (std::size_t i = 0; i < targets.size(); ++i) {
      auto& result = read.results[i];
      // A refusal belongs to its own target, and the loop goes on with the next. Errors other than
      // CloudError end the whole read.
      std::optional<CloudError> refusal;
      try {
        if (targets[i].document) {
          auto reading = with_source<Snapshot>(db, source, [&](PgSource& s) {
            return read_document(s, caller, *targets[i].document);
          });
          result.document = co_await std::move(reading);
          // The rules were checked while reading the document, so the read has to happen even when
          // its contents are not wanted; they are dropped here.
          if (access_only) result.document = {};
        } else if (access_only) {
          // For a query the grant alone answers whether access is allowed, so no result rows are
          // read.
          auto granting = with_source<rules::QueryGrant>(
              db, source, [&](PgSource& s) { return query_grant(s, caller, *targets[i].query); });
          co_await std::move(granting);
        } else {
          auto running = run_query(db, source, caller, *targets[i].query);
          result.matches = co_await std::move(running);
        }
      } catch (const CloudError& error) {
        refusal = error;
      }
      if (refusal) result.error = refusal;
    }
  };
  auto pending = database_.run(Access::read, body);
  co_await std::move(pending);
  co_return read;
}

net::awaitable<Committed> PgDocuments::commit(CommitRequest request_in) {
  const auto request = std::move(request_in);
  Committed committed;
  auto body = [&](PgConnection& db) -> net::awaitable<void> {
    // The counter's row lock orders every instance's commits: versions are
    // given and made visible one after another. Both rows are locked in one
    // order (rows are found in no set order, and two commits locking them in
    // opposite orders deadlock), and locking reads each row as the commit
    // before left it, so the time read is that commit's too.
    auto locking = db.query(
        "SELECT key, value FROM meta WHERE key IN ('commit_version', 'commit_time') ORDER BY key "
        "FOR UPDATE",
        {});
    const auto meta = co_await std::move(locking);
    std::int64_t last_version = 0, last_nanos = 0;
    for (int r = 0; r < meta.rows(); ++r)
      (meta.text(r, 0) == "commit_version" ? last_version : last_nanos) = meta.integer(r, 1);
    const std::int64_t version = last_version + 1;
    // Commit times only move forward, even if a clock steps back.
    const std::int64_t commit_nanos = std::max(now_nanos(), last_nanos + 1000);

    PgSource source;
    std::vector<std::string> paths;
    std::vector<std::string> conversations;
    // Gathers the documents the plan is known to touch, with their ancestors, for a single round
    // trip. Anything missed here is still read by `with_source`, one request at a time.
    for (const auto& write : request.writes) {
      const auto more = with_ancestors(write.target.path);
      paths.insert(paths.end(), more.begin(), more.end());
      // Removing a conversation concerns what lies below it too, so those documents are preloaded
      // further down.
      if (write.kind == Write::Kind::remove && is_conversation(write.target.path))
        conversations.push_back(write.target.path);
    }
    auto fetching = source.fetch(db, std::move(paths));
    co_await std::move(fetching);
    if (request.remove_account) {
      auto owned = source.fetch_account(db, *request.remove_account);
      co_await std::move(owned);
    }
    for (const auto& conversation : conversations) {
      auto below = source.fetch_descendants(db, conversation);
      co_await std::move(below);
    }
    // Planning comes before the first statement that changes data, so a refused rule throws with
    // nothing written. It may run several times; version and time were fixed above, so each run
    // plans the same commit.
    auto planning = with_source<CommitPlan>(
        db, source, [&](PgSource& s) { return plan_commit(s, request, version, commit_nanos); });
    auto plan = co_await std::move(planning);

    // The upsert returns the new total. With a quota of 100 and 98 spent, two more writes pass,
    // while three make 101 and throw before any document is written. A plan may charge writes only
    // for a signed-in caller with a quota above 0: the caller is dereferenced here, and against a
    // quota of 0 any charge would throw.
    if (plan.charged_writes > 0) {
      auto charging = db.query(
          "INSERT INTO write_quota(uid, day, writes) VALUES (?1, ?2, ?3) ON CONFLICT (uid, day) "
          "DO UPDATE SET writes = write_quota.writes + excluded.writes RETURNING writes",
          {request.caller->uid, day_of(commit_nanos), plan.charged_writes});
      if ((co_await std::move(charging)).integer(0, 0) > request.daily_write_quota)
        throw resource_exhausted();
    }
    if (request.remove_account) {
      // Feedback stays for the developers, but no longer names its author.
      auto anonymising =
          db.query("UPDATE documents SET creator = NULL WHERE parent = 'feedback' AND creator = ?1",
                   {*request.remove_account});
      co_await std::move(anonymising);
    }
    auto writing = write_plan(db, plan, version);
    co_await std::move(writing);
    // Both rows have been locked since the start of the commit, so no other commit can have moved
    // them in the meantime.
    auto counting = db.query(
        "UPDATE meta SET value = CASE key WHEN 'commit_version' THEN ?1::bigint ELSE ?2::bigint "
        "END WHERE key IN ('commit_version', 'commit_time')",
        {version, commit_nanos});
    co_await std::move(counting);
    // The keys are logged in the same transaction as the documents, so a version has both or
    // neither. The replace handler matters because dump otherwise throws on invalid UTF-8, and one
    // odd key would fail the commit.
    auto logging = db.query(
        "INSERT INTO commit_log(version, keys) VALUES (?1, ?2)",
        {version,
         nlohmann::json(plan.keys).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
    co_await std::move(logging);
    // Pruning at each 256th version spares the other commits a delete. Version 10,240 removes
    // entries up to 240 and leaves 10,000; before the next pruning the log can reach 10,255.
    if (version % 256 == 0) {
      auto pruning =
          db.query("DELETE FROM commit_log WHERE version <= ?1", {version - kLoggedCommits});
      co_await std::move(pruning);
    }
    // PostgreSQL delivers a notification when its transaction commits, and drops it on rollback,
    // so listeners never hear of a version they cannot read. The payload is the version alone; the
    // keys are in the log row above.
    auto announcing =
        db.query("SELECT pg_notify(?1, ?2)", {database_.channel(), std::to_string(version)});
    co_await std::move(announcing);
    // Comes last because it moves the keys away, and the log entry needed them.
    committed = Committed{std::move(plan.result), std::move(plan.keys)};
  };
  auto pending = database_.run(Access::write, body);
  co_await std::move(pending);
  co_return committed;
}

net::awaitable<std::int64_t> PgDocuments::writes_on(std::string uid_in, std::int64_t day_in) {
  const auto uid = std::move(uid_in);
  const auto day = day_in;
  std::int64_t writes = 0;
  auto body = [&](PgConnection& db) -> net::awaitable<void> {
    auto reading =
        db.query("SELECT writes FROM write_quota WHERE uid = ?1 AND day = ?2", {uid, day});
    const auto rows = co_await std::move(reading);
    // No row means the account has not been charged on that day, which counts as 0.
    writes = rows.rows() ? rows.integer(0, 0) : 0;
  };
  auto pending = database_.run(Access::read, body);
  co_await std::move(pending);
  co_return writes;
}

}  // namespace glimmet::cloud::documents
