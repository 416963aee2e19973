/*
 * Serves document reads and commits from SQLite. A document read opens a transaction, takes the
 * commit version first and then answers through SqliteSource, which read_document, query_grant and
 * plan_commit also use to look up what they need. A commit runs in one write transaction: plan,
 * charge the quota, write the rows, store the new version and time, commit. version_ and
 * commit_nanos_ mirror the two meta rows and move only after the transaction has committed.
 */
#include "cloud/documents/sqlite_documents.hpp"

#include <algorithm>

#include "cloud/documents/commit_plan.hpp"
#include "cloud/documents/query_sql.hpp"
#include "cloud/errors.hpp"
#include "cloud/storage/sqlite_database.hpp"

namespace glimmet::cloud::documents {
namespace {

using storage::Connection;
using storage::Statement;

// A missing row reads as 0, so with no stored version the first commit is numbered 1.
std::int64_t meta_value(Connection& db, const char* key) {
  auto statement = db.prepare("SELECT value FROM meta WHERE key = ?1");
  statement.bind(1, key);
  return statement.step() ? statement.integer(0) : 0;
}

// Runs the statement to its end and takes column 0 of each row; parameters must be bound
// beforehand.
std::vector<std::string> paths_of(Statement& statement) {
  std::vector<std::string> paths;
  while (statement.step()) paths.emplace_back(statement.text(0));
  return paths;
}

// The documents of one SQLite transaction, read as they are asked for.
class SqliteSource : public DocumentSource {
 public:
  explicit SqliteSource(Connection& db) : db_(db) {}

  // Returns nullopt when there is no such document. The row keeps the stored text beside the
  // parsed JSON, and text that does not parse throws.
  std::optional<StoredRow> load(const std::string& path) override {
    auto statement = db_.prepare(
        "SELECT data, creator, create_time, update_time FROM documents WHERE path = ?1");
    statement.bind(1, path);
    if (!statement.step()) return std::nullopt;
    StoredRow row;
    row.text = std::string(statement.text(0));
    row.document.data = json::parse(row.text);
    row.document.creator = statement.optional_text(1);
    row.create_time = statement.integer(2);
    row.update_time = statement.integer(3);
    return row;
  }

  // For "users/a" this finds "users/a/notes/1" but neither "users/a" itself nor "users/ab",
  // because 'b' sorts after '0'.
  std::vector<std::string> descendants(const std::string& path) override {
    // Paths below sort between "path/" and "path0" ('0' follows '/').
    auto statement = db_.prepare("SELECT path FROM documents WHERE path > ?1 AND path < ?2");
    statement.bind(1, path + "/").bind(2, path + "0");
    return paths_of(statement);
  }

  // Gathers what belongs to an account from four places: the home document, everything below it,
  // the chats whose userId is the uid, and the public shares it created. The home document is
  // loaded separately because descendants leaves out the path it is given.
  std::vector<std::string> account_documents(const std::string& uid) override {
    const std::string home = "users/" + uid;
    std::vector<std::string> paths;
    if (load(home)) paths.push_back(home);
    for (auto& path : descendants(home)) paths.push_back(std::move(path));
    // Its conversations, by the conversation list's index (their messages go
    // with them).
    Query chats;
    chats.collection = "chats";
    chats.equalities.emplace_back("userId", uid);
    for (auto& path : query_paths(chats)) paths.push_back(std::move(path));
    auto shares =
        db_.prepare("SELECT path FROM documents WHERE parent = 'publicShares' AND creator = ?1");
    shares.bind(1, uid);
    for (auto& path : paths_of(shares)) paths.push_back(std::move(path));
    return paths;
  }

  // Runs the query without asking the rules; run_query gets the grant first and passes its
  // only_creator on. With nullopt, documents of every creator match.
  std::vector<Snapshot> run(const Query& query, const std::optional<std::string>& only_creator) {
    const auto sql = build_query_sql(query, only_creator);
    auto statement = db_.prepare(sql.sql);
    // SQLite numbers parameters from 1, so parameters[0] goes to ?1.
    for (std::size_t i = 0; i < sql.parameters.size(); ++i)
      statement.bind(static_cast<int>(i + 1), sql.parameters[i]);
    std::vector<Snapshot> documents;
    while (statement.step()) {
      Snapshot& doc = documents.emplace_back();
      doc.path = std::string(statement.text(0));
      doc.exists = true;
      doc.data = std::string(statement.text(1));
      doc.create_time = Timestamp::from_nanos(statement.integer(2));
      doc.update_time = Timestamp::from_nanos(statement.integer(3));
    }
    return documents;
  }

 private:
  // Applies no creator filter, so it suits lookups made on the backend's own behalf, as in
  // account_documents.
  std::vector<std::string> query_paths(const Query& query) {
    std::vector<std::string> paths;
    for (auto& doc : run(query, std::nullopt)) paths.push_back(std::move(doc.path));
    return paths;
  }

  Connection& db_;
};

std::vector<Snapshot> run_query(Connection& db, const rules::OptionalCaller& caller,
                                const Query& query) {
  // The grant is worked out before any row is read, and its only_creator becomes part of the SQL.
  // A LIMIT therefore counts only rows the caller may see, which filtering afterwards would not
  // achieve.
  SqliteSource source(db);
  const auto grant = query_grant(source, caller, query);
  return source.run(query, grant.only_creator);
}

// Counts the caller's writes of today against the daily quota.
void charge_quota(Connection& db, const std::string& uid, std::int64_t writes, std::int64_t quota,
                  std::int64_t commit_nanos) {
  // The first charge of a day inserts the row and later ones add to it. RETURNING gives the total
  // with this commit included: with a quota of 100 and 95 already stored, 5 more writes pass and 6
  // throw.
  auto statement = db.prepare(
      "INSERT INTO write_quota(uid, day, writes) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(uid, day) DO UPDATE SET writes = writes + ?3 RETURNING writes");
  statement.bind(1, uid).bind(2, day_of(commit_nanos)).bind(3, writes);
  if (statement.step() && statement.integer(0) > quota) throw resource_exhausted();
}

}  // namespace

// Loads the last commit's version and time through the writer. commit works from these members and
// does not read the meta rows again, so they must be set before the first commit.
SqliteDocuments::SqliteDocuments(storage::SqliteDatabase& database) : database_(database) {
  database_.write_now([this](Connection& db) {
    version_ = meta_value(db, "commit_version");
    commit_nanos_ = meta_value(db, "commit_time");
    return true;
  });
}

// Reads the meta table and leaves version_ alone, since that member belongs to the writer's
// commits.
std::int64_t SqliteDocuments::stored_version() {
  return database_.write_now([](Connection& db) { return meta_value(db, "commit_version"); });
}

net::awaitable<DocumentRead> SqliteDocuments::get(rules::OptionalCaller caller_in,
                                                  DocumentPath path_in) {
  // Captures take locals, not parameters (see AuthService::sign_up).
  auto caller = std::move(caller_in);
  auto path = std::move(path_in);
  auto pending_read =
      database_.read([caller = std::move(caller), path = std::move(path)](Connection& db) {
        // Lives until the lambda returns, so the version and the document come from one snapshot.
        // Without it, a commit landing between the two reads could pair an old version with a
        // newer document.
        storage::Transaction snapshot(db, false);
        DocumentRead read;
        read.version = meta_value(db, "commit_version");
        SqliteSource source(db);
        read.snapshot = read_document(source, caller, path);
        return read;
      });
  co_return co_await std::move(pending_read);
}

net::awaitable<QueryRead> SqliteDocuments::query(rules::OptionalCaller caller_in, Query query_in) {
  auto caller = std::move(caller_in);
  auto query = std::move(query_in);
  auto pending_read =
      database_.read([caller = std::move(caller), query = std::move(query)](Connection& db) {
        storage::Transaction snapshot(db, false);
        QueryRead read;
        read.version = meta_value(db, "commit_version");
        read.documents = run_query(db, caller, query);
        return read;
      });
  co_return co_await std::move(pending_read);
}

net::awaitable<TargetsRead> SqliteDocuments::read_targets(rules::OptionalCaller caller_in,
                                                          std::vector<Target> targets_in,
                                                          bool access_only_in) {
  auto caller = std::move(caller_in);
  auto targets = std::move(targets_in);
  const bool access_only = access_only_in;
  auto pending_read = database_.read(
      [caller = std::move(caller), targets = std::move(targets), access_only](Connection& db) {
        storage::Transaction snapshot(db, false);
        TargetsRead read;
        read.version = meta_value(db, "commit_version");
        // Sized up front so that results[i] answers targets[i], even when some targets fail.
        read.results.resize(targets.size());
        SqliteSource source(db);
        for (std::size_t i = 0; i < targets.size(); ++i) {
          auto& result = read.results[i];
          // A CloudError, such as a refused read, is kept as that target's result and the others
          // still run. Any other exception ends the whole read.
          try {
            if (targets[i].document) {
              result.document = read_document(source, caller, *targets[i].document);
              // The document was read for its access check alone, so its content is dropped.
              if (access_only) result.document = {};
            } else if (access_only) {
              // The grant is discarded: the call matters only for the error it throws when the
              // caller may not run the query.
              query_grant(source, caller, *targets[i].query);
            } else {
              result.matches = run_query(db, caller, *targets[i].query);
            }
          } catch (const CloudError& error) {
            result.error = error;
          }
        }
        return read;
      });
  co_return co_await std::move(pending_read);
}

net::awaitable<Committed> SqliteDocuments::commit(CommitRequest request_in) {
  auto request = std::move(request_in);
  auto pending_write = database_.write([this, request = std::move(request)](Connection& db) {
    storage::Transaction transaction(db, true);
    // Nothing is stored in version_ until the commit succeeds, so a failed attempt leaves no gap:
    // after version 7, a failure and the retry both use 8.
    const std::int64_t version = version_ + 1;
    // Commit times only move forward, even if the wall clock steps back.
    const std::int64_t commit_nanos = std::max(now_nanos(), commit_nanos_ + 1000);
    SqliteSource source(db);
    // Planning reads inside the write transaction, so the documents it judged cannot change before
    // the rows below are written. It comes before every write here, and an error it throws leaves
    // nothing to undo.
    auto plan = plan_commit(source, request, version, commit_nanos);
    // request.caller is dereferenced here, so a plan may charge writes only when the request has a
    // caller.
    if (plan.charged_writes > 0)
      charge_quota(db, request.caller->uid, plan.charged_writes, request.daily_write_quota,
                   commit_nanos);
    if (request.remove_account) {
      // Feedback stays for the developers, but no longer names its author.
      db.prepare("UPDATE documents SET creator = NULL WHERE parent = 'feedback' AND creator = ?1")
          .bind(1, *request.remove_account)
          .run();
    }
    for (const auto& planned : plan.rows) {
      if (planned.removed) {
        db.prepare("DELETE FROM documents WHERE path = ?1").bind(1, planned.path).run();
        continue;
      }
      const auto& row = planned.row;
      // On an existing path only data, update_time and version are replaced. The stored parent,
      // create_time and creator stay, whatever the planned row holds for them.
      db.prepare(
            "INSERT INTO documents(path, parent, data, create_time, update_time, version, "
            "creator) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(path) DO UPDATE SET "
            "data = excluded.data, update_time = excluded.update_time, version = "
            "excluded.version")
          .bind(1, planned.path)
          .bind(2, planned.parent)
          .bind(3, row.text)
          .bind(4, row.create_time)
          .bind(5, row.update_time)
          .bind(6, version)
          .bind(7, row.document.creator)
          .run();
    }
    // One UPDATE sets both rows, so version and time change together. It inserts nothing: both
    // keys must already exist in meta.
    db.prepare(
          "UPDATE meta SET value = CASE key WHEN 'commit_version' THEN ?1 ELSE ?2 END "
          "WHERE key IN ('commit_version', 'commit_time')")
        .bind(1, version)
        .bind(2, commit_nanos)
        .run();
    transaction.commit();
    version_ = version;
    // The next commit must exceed this by at least 1000 ns: with 5'000'000 here and a clock
    // reading 4'000'000, it gets 5'001'000.
    commit_nanos_ = commit_nanos;
    return Committed{std::move(plan.result), std::move(plan.keys)};
  });
  co_return co_await std::move(pending_write);
}

// A day without a row counts as 0 writes. The day must be numbered as day_of numbers it, since
// charge_quota files its counts that way.
net::awaitable<std::int64_t> SqliteDocuments::writes_on(std::string uid_in, std::int64_t day_in) {
  auto uid = std::move(uid_in);
  const auto day = day_in;
  auto pending_read = database_.read([uid = std::move(uid), day](Connection& db) {
    auto statement = db.prepare("SELECT writes FROM write_quota WHERE uid = ?1 AND day = ?2");
    statement.bind(1, uid).bind(2, day);
    return statement.step() ? statement.integer(0) : std::int64_t{0};
  });
  co_return co_await std::move(pending_read);
}

}  // namespace glimmet::cloud::documents
