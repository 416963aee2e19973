/*
 * Copies a stopped service's SQLite data and signing key files into an empty PostgreSQL database.
 * copy_to_postgres first checks the settings, the file, any process holding it and its schema
 * version, and only then connects to the target. SQLite is read inside one transaction, and
 * everything copy_all writes goes through one PostgreSQL transaction, so the copy arrives whole or
 * not at all. Rows travel in batches, as arrays that the server unpacks with unnest. Counts
 * collect in the CopyReport, which is returned only after the commit.
 */
#include "cloud/storage/copy_to_postgres.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string_view>

#include "cloud/auth/key_store.hpp"
#include "cloud/documents/pg_documents.hpp"
#include "cloud/storage/migrations.hpp"
#include "cloud/storage/postgres/pg_arrays.hpp"
#include "cloud/storage/postgres/pg_database.hpp"
#include "cloud/storage/sqlite_database.hpp"

namespace glimmet::cloud::storage {
namespace {

using postgres::PgConnection;
using postgres::PgDatabase;

// Rows sent to PostgreSQL per statement.
constexpr std::size_t kBatch = 2000;

// The tables copied column for column, each column with its PostgreSQL type.
// (The statements are made of these names only.)
struct Column {
  std::string_view name;
  std::string_view type;
};
// The order of `columns` sets both the SELECT list and the INSERT parameters, which keeps the two
// in step. It must not be empty, since copy_table counts rows by the first column.
struct Table {
  std::string_view name;
  std::vector<Column> columns;
};

// "accounts" must stay first: copy_all copies the front entry ahead of the documents and reports
// it under that name, then takes the rest in order.
const std::vector<Table>& plain_tables() {
  static const std::vector<Table> tables = {
      {"accounts",
       {{"uid", "text"},
        {"email", "text"},
        {"email_verified", "integer"},
        {"password_hash", "text"},
        {"google_sub", "text"},
        {"anonymous", "integer"},
        {"display_name", "text"},
        {"photo_url", "text"},
        {"providers", "text"},
        {"public_slug", "text"},
        {"created_at", "bigint"},
        {"last_sign_in_at", "bigint"}}},
      {"refresh_tokens",
       {{"token_hash", "text"},
        {"uid", "text"},
        {"created_at", "bigint"},
        {"auth_time", "bigint"},
        {"sign_in_provider", "text"}}},
      {"write_quota", {{"uid", "text"}, {"day", "bigint"}, {"writes", "bigint"}}},
      {"password_resets", {{"code_hash", "text"}, {"uid", "text"}, {"expires_at", "bigint"}}},
      {"desktop_auth_attempts",
       {{"id", "text"},
        {"pkce_challenge", "text"},
        {"nonce", "text"},
        {"redirect_uri", "text"},
        {"expires_at", "bigint"},
        {"used", "integer"},
        {"purpose", "text"}}},
      {"rate_events", {{"key", "text"}, {"at_ms", "bigint"}}},
  };
  return tables;
}

std::string select_sql(const Table& table) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    sql.append(i ? ", " : "").append(table.columns[i].name);
  return sql.append(" FROM ").append(table.name);
}

// Passes one array parameter per column, so the statement stays the same for any number of rows.
// For password_resets it ends in unnest(?1::text[], ?2::text[], ?3::bigint[]).
std::string insert_sql(const Table& table) {
  std::string names, arrays;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    names.append(i ? ", " : "").append(table.columns[i].name);
    arrays.append(i ? ", " : "")
        .append("?" + std::to_string(i + 1) + "::")
        .append(table.columns[i].type)
        .append("[]");
  }
  return "INSERT INTO " + std::string(table.name) + "(" + names + ") SELECT * FROM unnest(" +
         arrays + ")";
}

// Turns rows into one list per column, as unnest needs. Values are held as text or null, and the
// casts in the INSERT give them their types back.
net::awaitable<std::int64_t> copy_table(Connection& source, PgConnection& target,
                                        const Table& table) {
  const auto insert = insert_sql(table);
  auto reading = source.prepare(select_sql(table));
  std::vector<std::vector<std::optional<std::string>>> columns(table.columns.size());
  std::int64_t copied = 0;
  bool more = true;
  while (more) {
    more = reading.step();
    if (more)
      for (std::size_t c = 0; c < columns.size(); ++c)
        columns[c].push_back(reading.optional_text(static_cast<int>(c)));
    // Reads on until a batch is full or the rows have ended with some left over. With 4500 rows
    // the writes carry 2000, 2000 and 500; with exactly 4000, the last pass finds the lists empty
    // and writes nothing.
    if (columns[0].empty() || (more && columns[0].size() < kBatch)) continue;
    Values arrays;
    for (const auto& column : columns) arrays.emplace_back(postgres::nullable_array(column));
    copied += static_cast<std::int64_t>(columns[0].size());
    for (auto& column : columns) column.clear();
    auto writing = target.query(insert, std::move(arrays));
    co_await std::move(writing);
  }
  co_return copied;
}

// Batches like copy_table, but hands whole rows to documents::write_documents instead of building
// its own INSERT.
net::awaitable<std::int64_t> copy_documents(Connection& source, PgConnection& target) {
  auto reading = source.prepare(
      "SELECT path, parent, data, creator, create_time, update_time, version FROM documents");
  std::vector<documents::StoredDocumentRow> rows;
  std::int64_t copied = 0;
  bool more = true;
  while (more) {
    more = reading.step();
    if (more)
      rows.push_back({std::string(reading.text(0)), std::string(reading.text(1)),
                      std::string(reading.text(2)), reading.optional_text(3), reading.integer(4),
                      reading.integer(5), reading.integer(6)});
    if (rows.empty() || (more && rows.size() < kBatch)) continue;
    // Counted before the rows are moved away in the next statement.
    copied += static_cast<std::int64_t>(rows.size());
    auto writing = documents::write_documents(target, std::move(rows));
    co_await std::move(writing);
    // A moved-from vector has no promised content, so it is cleared before the next batch is
    // gathered.
    rows.clear();
  }
  co_return copied;
}

// PostgreSQL keeps the keys that SQLite's machine keeps as files; the
// database's own (made by an instance started on it before the copy, when
// nobody could have signed in yet) give way to them.
net::awaitable<std::int64_t> copy_keys(const std::vector<auth::StoredKey>& keys,
                                       PgConnection& target) {
  std::vector<std::string> kids, pems;
  std::vector<std::int64_t> starts;
  for (const auto& key : keys) {
    kids.push_back(key.kid);
    starts.push_back(key.active_from);
    pems.push_back(key.pem);
  }
  // Part of the copy's transaction: if a later step fails, the rollback brings the deleted keys
  // back.
  auto clearing = target.query("DELETE FROM signing_keys", {});
  co_await std::move(clearing);
  auto writing = target.query(
      "INSERT INTO signing_keys(kid, active_from, pem) "
      "SELECT * FROM unnest(?1::text[], ?2::bigint[], ?3::text[])",
      {postgres::text_array(kids), postgres::bigint_array(starts), postgres::text_array(pems)});
  co_await std::move(writing);
  co_return static_cast<std::int64_t>(keys.size());
}

// A key without a row reads as 0.
std::int64_t meta_value(Connection& source, std::string_view key) {
  auto reading = source.prepare("SELECT value FROM meta WHERE key = ?1");
  reading.bind(1, key);
  return reading.step() ? reading.integer(0) : 0;
}

// Refuses a database that holds anything of a service's own already.
net::awaitable<void> require_empty(PgConnection& target) {
  // Instances started on it meanwhile wait for the copy's end.
  auto locking = target.execute("LOCK TABLE accounts, documents, meta IN SHARE ROW EXCLUSIVE MODE");
  // The lock mode blocks other writers but not plain reads, and lasts until the transaction ends,
  // so the counts below stay true during the copy. LOCK TABLE needs an open transaction, which
  // copy_to_postgres has begun by then.
  co_await std::move(locking);
  auto counting = target.query(
      "SELECT (SELECT count(*) FROM accounts), (SELECT count(*) FROM documents), "
      "(SELECT value FROM meta WHERE key = 'commit_version')",
      {});
  const auto counts = co_await std::move(counting);
  // The commit counter is tested as well, so a database with no accounts and no documents but a
  // commit version of 7 is still refused.
  if (counts.integer(0, 0) || counts.integer(0, 1) || counts.integer(0, 2))
    throw CopyRefused("the PostgreSQL database already holds " +
                      std::to_string(counts.integer(0, 0)) + " accounts and " +
                      std::to_string(counts.integer(0, 1)) + " documents (commit " +
                      std::to_string(counts.integer(0, 2)) +
                      "): copy only into a new, empty database. Nothing was written.");
}

// Must run inside a transaction on `target`. The emptiness check comes first, as it takes the
// locks that the rest relies on.
net::awaitable<void> copy_all(Connection& source, const std::vector<auth::StoredKey>& keys,
                              PgConnection& target, CopyReport& report,
                              const std::function<void(const CopiedTable&)>& progress) {
  auto checking = require_empty(target);
  co_await std::move(checking);
  const auto note = [&](std::string table, std::int64_t rows) {
    report.tables.push_back({std::move(table), rows});
    // Progress is told before the commit, so a table reported here can still be rolled back by a
    // later failure. `progress` may be empty.
    if (progress) progress(report.tables.back());
  };
  const auto& tables = plain_tables();
  auto accounts = copy_table(source, target, tables.front());
  note("accounts", co_await std::move(accounts));
  auto docs = copy_documents(source, target);
  note("documents", co_await std::move(docs));
  // Starts at 1 because the front table, accounts, is already copied.
  for (std::size_t t = 1; t < tables.size(); ++t) {
    auto copying = copy_table(source, target, tables[t]);
    note(std::string(tables[t].name), co_await std::move(copying));
  }
  auto signing = copy_keys(keys, target);
  note("signing_keys", co_await std::move(signing));
  report.commit_version = meta_value(source, "commit_version");
  // Brings the commit counter in line with the versions copied with the documents. The CASE gives
  // each of the two rows its own value: ?1 goes to commit_version and ?2 to commit_time.
  auto counter = target.query(
      "UPDATE meta SET value = CASE key WHEN 'commit_version' THEN ?1::bigint ELSE ?2::bigint "
      "END WHERE key IN ('commit_version', 'commit_time')",
      {report.commit_version, meta_value(source, "commit_time")});
  co_await std::move(counter);
}

// Every connection to a SQLite database in WAL mode holds a read lock on one
// byte of its shared-memory file (the -shm; byte 128 in SQLite's Unix VFS)
// for as long as it is open: another process's lock there is a service
// still running. Asked without taking the lock.
std::optional<pid_t> holder_of(const std::filesystem::path& database) {
  const auto shm = database.string() + "-shm";
  // Closing any descriptor of a file drops all POSIX locks this process has on it. This check must
  // therefore run before the process opens the database itself, or SQLite's own lock would be
  // lost.
  const int fd = ::open(shm.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct flock probe {};
  // Asks about a write lock because a read lock would not conflict with the read lock being looked
  // for.
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 128;
  probe.l_len = 1;
  const bool asked = ::fcntl(fd, F_GETLK, &probe) == 0;
  ::close(fd);
  // F_GETLK overwrites the probe: the type becomes F_UNLCK when nothing conflicts, otherwise l_pid
  // names a process that holds a conflicting lock.
  if (!asked || probe.l_type == F_UNLCK) return std::nullopt;
  return probe.l_pid;
}

void require_current_schema(Connection& source) {
  std::int64_t applied = 0;
  try {
    // An empty table gives max() as null, which coalesce turns into 0.
    auto reading = source.prepare("SELECT coalesce(max(version), 0) FROM schema_migrations");
    if (reading.step()) applied = reading.integer(0);
  } catch (const SqliteError&) {
    // A data directory older than counted migrations.
  }
  const auto latest = sqlite_migrations().back().version;
  // A newer schema is refused as well as an older one, since the copied tables and columns are
  // fixed in this code. A failed query leaves `applied` at 0 and ends here too.
  if (applied != latest)
    throw CopyRefused("the data directory's schema is at version " + std::to_string(applied) +
                      ", not " + std::to_string(latest) +
                      ": start the service on it once (it brings the schema up to date), stop "
                      "it, then copy.");
}

}  // namespace

// Counts every reported table, including the signing keys.
std::int64_t CopyReport::rows() const {
  std::int64_t total = 0;
  for (const auto& table : tables) total += table.rows;
  return total;
}

CopyReport copy_to_postgres(const CopySettings& settings,
                            const std::function<void(const CopiedTable&)>& progress) {
  const auto started = std::chrono::steady_clock::now();
  const auto& url = settings.database_url;
  if (!url.starts_with("postgresql://") && !url.starts_with("postgres://"))
    throw CopyRefused(
        "CLOUD_DATABASE_URL must name the PostgreSQL database to copy into "
        "(postgresql://...).");
  const auto file = settings.data_dir / "cloud.sqlite3";
  if (!std::filesystem::is_regular_file(file))
    throw CopyRefused("there is no " + file.string() + " (CLOUD_DATA_DIR) to copy.");
  if (const auto pid = holder_of(file))
    throw CopyRefused("a service (process " + std::to_string(*pid) + ") has " + file.string() +
                      " open: stop it first, so that nothing is written after the copy.");

  // Declared before the snapshot so that it is destroyed after it: the transaction must end while
  // its connection still exists.
  auto source = open_connection(file, true);
  Transaction snapshot(*source, false);  // every table from one moment
  require_current_schema(*source);
  const auto keys = auth::read_key_files(settings.data_dir / "keys");

  PgDatabase target(url, 1, std::chrono::seconds(5));  // creates or migrates its schema
  CopyReport report;
  target.run_now<bool>([&]() -> net::awaitable<bool> {
    auto acquiring = target.acquire();
    auto lease = co_await std::move(acquiring);
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and the
    // ROLLBACK is awaited after the handler has ended.
    std::exception_ptr failure;
    try {
      auto beginning = lease->execute("BEGIN");
      co_await std::move(beginning);
      auto copying = copy_all(*source, keys, *lease, report, progress);
      co_await std::move(copying);
      auto committing = lease->execute("COMMIT");
      co_await std::move(committing);
    } catch (...) {
      failure = std::current_exception();
    }
    // A connection no longer healthy is sent no ROLLBACK.
    if (failure && lease->healthy()) {
      try {
        auto rolling_back = lease->execute("ROLLBACK");
        co_await std::move(rolling_back);
      } catch (const std::exception&) {
        // Closing the connection rolls the transaction back all the same.
      }
    }
    // Passes on the error that stopped the copy; one from the ROLLBACK itself is swallowed above
    // and cannot replace it.
    if (failure) std::rethrow_exception(failure);
    co_return true;
  });
  target.shutdown();
  report.took = std::chrono::steady_clock::now() - started;
  return report;
}

}  // namespace glimmet::cloud::storage
