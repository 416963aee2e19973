/*
 * Wraps SQLite calls so that failures become SqliteError and handles are released by destructors.
 * A Connection owns the database handle and a cache of compiled statements; prepare lends one out
 * as a Statement, which is bound, stepped and read, then reset when it goes out of scope.
 * Transaction uses the same cache for BEGIN and COMMIT.
 */
#include "cloud/storage/sqlite.hpp"

#include <utility>

namespace glimmet::cloud::storage {

void throw_sqlite(sqlite3* db, int code) {
  throw SqliteError(code,
                    std::string("sqlite: ") + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}

Statement::~Statement() {
  if (!statement_) return;
  // The reset ends a query left halfway, and clearing the bindings keeps old values out of the
  // next use, since the compiled statement stays in the cache.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before step().
  const int rc = sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
  if (rc != SQLITE_OK) throw_sqlite(sqlite3_db_handle(statement_), rc);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(statement_, index, value);
  if (rc != SQLITE_OK) throw_sqlite(sqlite3_db_handle(statement_), rc);
  return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
  const int rc =
      sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) throw_sqlite(sqlite3_db_handle(statement_), rc);
  return *this;
}

Statement& Statement::bind(int index, const Value& value) {
  return std::visit(
      [&](const auto& held) -> Statement& {
        using T = std::decay_t<decltype(held)>;
        // A held nullptr needs this branch: plain overload resolution would pick const char* and
        // build a string_view from a null pointer.
        if constexpr (std::is_same_v<T, Blob>)
          return bind_blob(index, held.bytes);
        else if constexpr (std::is_same_v<T, std::nullptr_t>)
          return bind_null(index);
        else
          return bind(index, held);
      },
      value);
}

Statement& Statement::bind_null(int index) {
  const int rc = sqlite3_bind_null(statement_, index);
  if (rc != SQLITE_OK) throw_sqlite(sqlite3_db_handle(statement_), rc);
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw_sqlite(sqlite3_db_handle(statement_), rc);
}

void Statement::run() {
  while (step()) {
  }
}

bool Statement::is_null(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::string_view Statement::text(int column) const {
  // NULL and zero-length blobs give a null pointer, hence the empty view. Numbers are converted to
  // text, so 42 reads as "42". The view is valid only until the next step or the end of the
  // borrow.
  const auto* data = sqlite3_column_blob(statement_, column);
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
  return data ? std::string_view(static_cast<const char*>(data), size) : std::string_view{};
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return std::string(text(column));
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

Connection::Connection(const std::filesystem::path& file, bool read_only) {
  sqlite3* raw = nullptr;
  const int flags =
      (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
      SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  // Ownership is taken before the check because SQLite usually returns a handle even when opening
  // fails, and that handle must be closed too.
  db_.reset(raw);
  if (rc != SQLITE_OK) throw_sqlite(raw, rc);
  // Codes now carry detail above the low byte, which kind_of masks off: a unique violation is
  // 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT.
  sqlite3_extended_result_codes(raw, 1);
  // Readers may briefly meet the writer's checkpoint; wait instead of failing.
  sqlite3_busy_timeout(raw, 5000);
}

void Connection::exec(const char* sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw SqliteError(rc, "sqlite: " + text);
  }
}

Statement Connection::prepare(std::string_view sql) {
  // The key is the exact SQL text and entries are not evicted, so pass values through bind. Two
  // live borrows of the same text would share one cursor and its bindings.
  auto it = cache_.find(std::string(sql));
  if (it == cache_.end()) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (rc != SQLITE_OK) throw_sqlite(db_.get(), rc);
    it = cache_.emplace(std::string(sql), std::unique_ptr<sqlite3_stmt, FinalizeStatement>(raw))
             .first;
  }
  return Statement(it->second.get());
}

Transaction::Transaction(Connection& connection, bool immediate) : connection_(connection) {
  connection_.prepare(immediate ? "BEGIN IMMEDIATE" : "BEGIN").run();
}

Transaction::~Transaction() {
  if (!open_) return;
  // Calls SQLite directly and ignores the result, because exec and prepare can throw and a
  // destructor must not.
  sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  connection_.prepare("COMMIT").run();
  // Reached only when COMMIT succeeded; if it throws, open_ stays true and the destructor rolls
  // back.
  open_ = false;
}

}  // namespace glimmet::cloud::storage
