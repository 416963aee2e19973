#pragma once
// A thin RAII layer over the SQLite C API: connections, cached prepared
// statements with typed binding, and transactions that roll back unless
// committed.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cloud/storage/storage.hpp"

namespace glimmet::cloud::storage {

class SqliteError : public StorageError {
 public:
  SqliteError(int code, const std::string& message)
      : StorageError(kind_of(code), message), code_(code) {}
  int code() const { return code_; }
  static Kind kind_of(int code) {
    switch (code & 0xff) {
      case SQLITE_INTERRUPT:
        return Kind::timeout;
      case SQLITE_CONSTRAINT:
        return Kind::conflict;
      default:
        return Kind::unavailable;
    }
  }

 private:
  int code_;
};

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// A prepared statement borrowed from its connection's cache; it is reset and
// its bindings cleared when the borrow ends, ready for the next use.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}

  // Parameters are numbered from 1, as in SQL's ?1.
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::string& text) {
    return bind(index, std::string_view(text));
  }
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind_blob(int index, std::string_view bytes);
  Statement& bind_null(int index);
  Statement& bind(int index, const std::optional<std::string>& text) {
    return text ? bind(index, *text) : bind_null(index);
  }
  Statement& bind(int index, const Value& value);

  // True while a row is available; false when the statement is done.
  bool step();
  // Runs a statement that returns no rows.
  void run();

  int column_count() const { return sqlite3_column_count(statement_); }
  bool is_null(int column) const;
  std::string_view text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::int64_t integer(int column) const;

 private:
  sqlite3_stmt* statement_;
};

class Connection {
 public:
  Connection(const std::filesystem::path& file, bool read_only);
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* handle() const { return db_.get(); }
  // Runs one or more statements without parameters (schema, pragmas).
  void exec(const char* sql);
  // The statement for this SQL text, prepared once per connection.
  Statement prepare(std::string_view sql);
  std::int64_t changes() const { return sqlite3_changes64(db_.get()); }

 private:
  std::unique_ptr<sqlite3, CloseConnection> db_;
  std::unordered_map<std::string, std::unique_ptr<sqlite3_stmt, FinalizeStatement>> cache_;
};

// BEGIN IMMEDIATE (writers) or BEGIN (readers); rolls back unless commit() ran.
class Transaction {
 public:
  Transaction(Connection& connection, bool immediate);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

[[noreturn]] void throw_sqlite(sqlite3* db, int code);

}  // namespace glimmet::cloud::storage
