#include "cloud/documents/document_store.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "cloud/documents/query_sql.hpp"
#include "cloud/errors.hpp"
#include "cloud/listen/watch_keys.hpp"
#include "cloud/rules/rules.hpp"

namespace glimmet::cloud::documents {
namespace {

using storage::Connection;
using storage::Statement;

std::int64_t now_nanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t meta_value(Connection& db, const char* key) {
  auto statement = db.prepare("SELECT value FROM meta WHERE key = ?1");
  statement.bind(1, key);
  return statement.step() ? statement.integer(0) : 0;
}

struct StoredRow {
  rules::StoredDocument document;
  std::int64_t create_time = 0;
  std::int64_t update_time = 0;
};

std::optional<StoredRow> load(Connection& db, const std::string& path) {
  auto statement =
      db.prepare("SELECT data, creator, create_time, update_time FROM documents WHERE path = ?1");
  statement.bind(1, path);
  if (!statement.step()) return std::nullopt;
  StoredRow row;
  row.document.data = json::parse(statement.text(0));
  row.document.creator = statement.optional_text(1);
  row.create_time = statement.integer(2);
  row.update_time = statement.integer(3);
  return row;
}

// Every stored document below `path` ("chats/c1" -> "chats/c1/messages/m1").
std::vector<std::string> descendants(Connection& db, const std::string& path) {
  // Paths below sort between "path/" and "path0" ('0' follows '/').
  auto statement = db.prepare("SELECT path FROM documents WHERE path > ?1 AND path < ?2");
  statement.bind(1, path + "/").bind(2, path + "0");
  std::vector<std::string> paths;
  while (statement.step()) paths.emplace_back(statement.text(0));
  return paths;
}

std::vector<std::string> paths_where(Connection& db, const char* sql, const std::string& uid) {
  auto statement = db.prepare(sql);
  statement.bind(1, uid);
  std::vector<std::string> paths;
  while (statement.step()) paths.emplace_back(statement.text(0));
  return paths;
}

bool is_conversation(std::string_view path) {
  return path.starts_with("chats/") && path.find('/', 6) == std::string_view::npos;
}

// Documents the rules read during one check, each loaded once.
class ReadLookup {
 public:
  explicit ReadLookup(Connection& db) : db_(db) {}
  rules::Lookup lookup() {
    return [this](const std::string& path) -> const rules::StoredDocument* {
      auto it = loaded_.find(path);
      if (it == loaded_.end()) {
        auto row = load(db_, path);
        std::optional<rules::StoredDocument> document;
        if (row) document = std::move(row->document);
        it = loaded_.emplace(path, std::move(document)).first;
      }
      return it->second ? &*it->second : nullptr;
    };
  }

 private:
  Connection& db_;
  std::unordered_map<std::string, std::optional<rules::StoredDocument>> loaded_;
};

void bind_all(Statement& statement, const std::vector<Parameter>& parameters) {
  int index = 1;
  for (const auto& parameter : parameters) {
    std::visit(
        [&](const auto& value) {
          using T = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<T, Blob>)
            statement.bind_blob(index, value.bytes);
          else if constexpr (std::is_same_v<T, std::nullptr_t>)
            statement.bind_null(index);
          else
            statement.bind(index, value);
        },
        parameter);
    ++index;
  }
}

std::string size_error(const std::string& path, std::size_t size) {
  return "Document '" + path + "' cannot be written because its size (" + std::to_string(size) +
         " bytes) exceeds the maximum allowed size of 1,048,576 bytes.";
}

std::int64_t day_of(std::int64_t nanos) { return nanos / (86'400LL * 1'000'000'000); }

// Counts the caller's writes of today against the daily quota.
void charge_quota(Connection& db, const std::string& uid, std::int64_t writes, std::int64_t quota,
                  std::int64_t commit_nanos) {
  const std::int64_t day = day_of(commit_nanos);
  auto statement = db.prepare(
      "INSERT INTO write_quota(uid, day, writes) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(uid, day) DO UPDATE SET writes = writes + ?3 RETURNING writes");
  statement.bind(1, uid).bind(2, day).bind(3, writes);
  if (statement.step() && statement.integer(0) > quota) throw resource_exhausted();
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out.append("\\u00");
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void append_timestamp(std::string& out, const Timestamp& time) {
  out.append("{\"seconds\":").append(std::to_string(time.seconds));
  out.append(",\"nanoseconds\":").append(std::to_string(time.nanoseconds)).push_back('}');
}

// One document as the caller may see it; permission-denied otherwise.
Snapshot read_document(Connection& db, const rules::OptionalCaller& caller,
                       const DocumentPath& path) {
  Snapshot snapshot;
  snapshot.path = path.path;
  std::optional<rules::StoredDocument> stored;
  {
    // Released before the rules run: they may read documents with it too.
    auto statement =
        db.prepare("SELECT data, creator, create_time, update_time FROM documents WHERE path = ?1");
    statement.bind(1, path.path);
    if (statement.step()) {
      snapshot.exists = true;
      snapshot.data = std::string(statement.text(0));
      snapshot.create_time = Timestamp::from_nanos(statement.integer(2));
      snapshot.update_time = Timestamp::from_nanos(statement.integer(3));
      stored.emplace(rules::StoredDocument{json::parse(snapshot.data), statement.optional_text(1)});
    }
  }
  ReadLookup reads(db);
  if (!rules::allows(rules::Operation::read, caller, path.segments, stored ? &*stored : nullptr,
                     nullptr, reads.lookup()))
    throw permission_denied();
  return snapshot;
}

rules::QueryGrant query_grant(Connection& db, const rules::OptionalCaller& caller,
                              const Query& query) {
  ReadLookup reads(db);
  auto grant = rules::allows_query(caller, query.segments, {query.equalities}, reads.lookup());
  if (!grant) throw permission_denied();
  return *grant;
}

std::vector<Snapshot> run_query(Connection& db, const rules::OptionalCaller& caller,
                                const Query& query) {
  const auto grant = query_grant(db, caller, query);
  const auto sql = build_query_sql(query, grant.only_creator);
  auto statement = db.prepare(sql.sql);
  bind_all(statement, sql.parameters);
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

}  // namespace

void Snapshot::append_json(std::string& out) const {
  out.append("{\"path\":");
  append_json_string(out, path);
  if (!exists) {
    out.append(",\"exists\":false}");
    return;
  }
  out.append(",\"exists\":true,\"data\":").append(data);
  out.append(",\"createTime\":");
  append_timestamp(out, create_time);
  out.append(",\"updateTime\":");
  append_timestamp(out, update_time);
  out.push_back('}');
}

void append_documents(std::string& out, const std::vector<Snapshot>& documents) {
  std::size_t size = 16;
  for (const auto& doc : documents) size += doc.path.size() + doc.data.size() + 160;
  out.reserve(out.size() + size);
  out.append("\"documents\":[");
  for (std::size_t i = 0; i < documents.size(); ++i) {
    if (i) out.push_back(',');
    documents[i].append_json(out);
  }
  out.push_back(']');
}

DocumentStore::DocumentStore(storage::Database& database, std::shared_ptr<listen::ChangeHub> hub,
                             StoreSettings settings)
    : database_(database), hub_(std::move(hub)), settings_(settings) {
  database_.write_now([this](Connection& db) {
    version_ = meta_value(db, "commit_version");
    commit_nanos_ = meta_value(db, "commit_time");
    return true;
  });
}

std::int64_t DocumentStore::stored_version(storage::Database& database) {
  return database.write_now([](Connection& db) { return meta_value(db, "commit_version"); });
}

net::awaitable<DocumentRead> DocumentStore::get(rules::OptionalCaller caller_in,
                                                DocumentPath path_in) {
  // Captures take locals, not parameters (see AuthService::sign_up).
  auto caller = std::move(caller_in);
  auto path = std::move(path_in);
  auto pending_read =
      database_.read([caller = std::move(caller), path = std::move(path)](Connection& db) {
        storage::Transaction snapshot(db, false);
        DocumentRead read;
        read.version = meta_value(db, "commit_version");
        read.snapshot = read_document(db, caller, path);
        return read;
      });
  co_return co_await std::move(pending_read);
}

net::awaitable<QueryRead> DocumentStore::query(rules::OptionalCaller caller_in, Query query_in) {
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

net::awaitable<TargetsRead> DocumentStore::read_targets(rules::OptionalCaller caller_in,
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
        read.results.resize(targets.size());
        for (std::size_t i = 0; i < targets.size(); ++i) {
          auto& result = read.results[i];
          try {
            if (targets[i].document) {
              result.document = read_document(db, caller, *targets[i].document);
              if (access_only) result.document = {};
            } else if (access_only) {
              query_grant(db, caller, *targets[i].query);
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

net::awaitable<CommitResult> DocumentStore::commit(rules::OptionalCaller caller_in,
                                                   std::vector<Write> writes_in) {
  auto caller = std::move(caller_in);
  auto writes = std::move(writes_in);
  if (writes.size() > kMaxBatchWrites) throw invalid_argument("A batch holds at most 500 writes.");
  auto pending_write =
      database_.write([this, caller = std::move(caller), writes = std::move(writes)](
                          Connection& db) { return commit_now(db, caller, writes, false); });
  co_return co_await std::move(pending_write);
}

net::awaitable<CommitResult> DocumentStore::commit_as_service(std::vector<Write> writes_in) {
  auto writes = std::move(writes_in);
  auto pending_write = database_.write([this, writes = std::move(writes)](Connection& db) {
    return commit_now(db, std::nullopt, writes, true);
  });
  co_return co_await std::move(pending_write);
}

net::awaitable<CommitResult> DocumentStore::remove_account_documents(std::string uid_in) {
  auto uid = std::move(uid_in);
  auto pending_write = database_.write([this, uid = std::move(uid)](Connection& db) {
    const std::string home = "users/" + uid;
    std::vector<std::string> paths;
    if (load(db, home)) paths.push_back(home);
    for (auto& path : descendants(db, home)) paths.push_back(std::move(path));
    // Conversations take their messages with them (commit_now).
    for (auto& path : paths_where(db,
                                  "SELECT path FROM documents WHERE parent = 'chats' AND "
                                  "json_extract(data, '$.userId') = ?1",
                                  uid))
      paths.push_back(std::move(path));
    for (auto& path : paths_where(
             db, "SELECT path FROM documents WHERE parent = 'publicShares' AND creator = ?1", uid))
      paths.push_back(std::move(path));
    // Feedback stays for the developers, but no longer names its author.
    db.prepare("UPDATE documents SET creator = NULL WHERE parent = 'feedback' AND creator = ?1")
        .bind(1, uid)
        .run();
    std::vector<Write> writes(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      writes[i].kind = Write::Kind::remove;
      writes[i].target = parse_document_path(paths[i]);
    }
    return commit_now(db, std::nullopt, writes, true);
  });
  co_return co_await std::move(pending_write);
}

net::awaitable<void> DocumentStore::require_quota_left(rules::OptionalCaller caller_in) {
  auto caller = std::move(caller_in);
  const auto quota = settings_.daily_write_quota;
  if (!caller || quota <= 0) co_return;
  auto pending_read = database_.read([uid = caller->uid](Connection& db) {
    auto statement = db.prepare("SELECT writes FROM write_quota WHERE uid = ?1 AND day = ?2");
    statement.bind(1, uid).bind(2, day_of(now_nanos()));
    return statement.step() ? statement.integer(0) : std::int64_t{0};
  });
  const std::int64_t spent = co_await std::move(pending_read);
  if (spent >= quota) throw resource_exhausted();
}

CommitResult DocumentStore::commit_now(Connection& db, const rules::OptionalCaller& caller,
                                       const std::vector<Write>& writes, bool trusted) {
  storage::Transaction transaction(db, true);
  CommitResult result;
  result.version = version_ + 1;
  // Commit times only move forward, even if the wall clock steps back.
  const std::int64_t commit_nanos = std::max(now_nanos(), commit_nanos_ + 1000);
  result.commit_time = Timestamp::from_nanos(commit_nanos);

  // Documents as stored before this commit, each read once (the rules ask
  // for a message's conversation at every message of the batch).
  std::unordered_map<std::string, std::optional<StoredRow>> stored;
  // The batch's own earlier writes are visible to its later ones (and to the
  // rules: a message written with its new chat finds that chat).
  std::unordered_map<std::string, std::optional<StoredRow>> pending;
  auto current = [&](const std::string& path) -> const std::optional<StoredRow>& {
    if (const auto it = pending.find(path); it != pending.end()) return it->second;
    auto it = stored.find(path);
    if (it == stored.end()) it = stored.emplace(path, load(db, path)).first;
    return it->second;
  };
  const rules::Lookup lookup = [&](const std::string& path) -> const rules::StoredDocument* {
    const auto& row = current(path);
    return row ? &row->document : nullptr;
  };

  std::vector<std::string> order;  // first-write order of paths
  for (const auto& write : writes) {
    const auto& path = write.target.path;
    const auto& before = current(path);
    std::optional<StoredRow> after;
    switch (write.kind) {
      case Write::Kind::remove:
        break;
      case Write::Kind::create:
        if (before) throw already_exists("Document already exists: " + path);
        [[fallthrough]];
      case Write::Kind::set:
        after.emplace();
        after->document.data = resolve_sentinels(write.data, result.commit_time);
        break;
      case Write::Kind::merge:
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
      after->create_time = before ? before->create_time : commit_nanos;
      after->update_time = commit_nanos;
      after->document.creator =
          before ? before->document.creator
                 : (caller ? std::optional<std::string>(caller->uid) : std::nullopt);
    }
    if (!trusted) {
      const auto operation = !after   ? rules::Operation::remove
                             : before ? rules::Operation::update
                                      : rules::Operation::create;
      if (!rules::allows(operation, caller, write.target.segments,
                         before ? &before->document : nullptr,
                         after ? &after->document.data : nullptr, lookup))
        throw permission_denied();
    }
    if (!pending.contains(path)) order.push_back(path);
    pending[path] = std::move(after);
    result.paths.push_back(path);
  }

  // A conversation's messages go with it, in the same commit: afterwards
  // nobody could remove them, since the rules that guard them need it.
  for (std::size_t i = 0, written = order.size(); i < written; ++i) {
    const std::string path = order[i];
    if (pending[path] || !is_conversation(path)) continue;
    const std::string below = path + "/";
    for (auto& [other, row] : pending)
      if (other.starts_with(below)) row.reset();
    for (auto& child : descendants(db, path)) {
      if (pending.contains(child)) continue;
      current(child);  // its fields name the live queries it leaves
      order.push_back(child);
      pending.emplace(std::move(child), std::nullopt);
    }
  }

  if (!trusted && caller && settings_.daily_write_quota > 0)
    charge_quota(db, caller->uid, static_cast<std::int64_t>(writes.size()),
                 settings_.daily_write_quota, commit_nanos);

  std::vector<listen::WatchKey> keys;
  for (const auto& path : order) {
    const auto& row = pending[path];
    const std::string parent = path.substr(0, path.rfind('/'));
    if (!row) {
      db.prepare("DELETE FROM documents WHERE path = ?1").bind(1, path).run();
    } else {
      const auto text = row->document.data.dump();
      if (text.size() + path.size() > kMaxDocumentBytes)
        throw invalid_argument(size_error(path, text.size() + path.size()));
      db.prepare(
            "INSERT INTO documents(path, parent, data, create_time, update_time, version, "
            "creator) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(path) DO UPDATE SET "
            "data = excluded.data, update_time = excluded.update_time, version = "
            "excluded.version")
          .bind(1, path)
          .bind(2, parent)
          .bind(3, text)
          .bind(4, row->create_time)
          .bind(5, row->update_time)
          .bind(6, result.version)
          .bind(7, row->document.creator)
          .run();
    }
    const auto was = stored.find(path);
    const auto* before = was != stored.end() && was->second ? &was->second->document.data : nullptr;
    listen::add_write_keys(keys, path, parent, before, row ? &row->document.data : nullptr);
  }
  db.prepare(
        "UPDATE meta SET value = CASE key WHEN 'commit_version' THEN ?1 ELSE ?2 END "
        "WHERE key IN ('commit_version', 'commit_time')")
      .bind(1, result.version)
      .bind(2, commit_nanos)
      .run();
  transaction.commit();
  version_ = result.version;
  commit_nanos_ = commit_nanos;
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  hub_->publish(result.version, std::move(keys));
  return result;
}

}  // namespace glimmet::cloud::documents
