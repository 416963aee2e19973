#pragma once
// The service's database as the rest of the service sees it, whichever holds
// it: SQLite in the data directory (one machine) or PostgreSQL (several
// instances on one database). Work runs in transactions; a statement is SQL
// that both speak, with parameters written ?1, ?2, ... Each implementation
// runs the documents' hot paths its own way (documents/document_backend.hpp).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/net/asio.hpp"

namespace glimmet::cloud::documents {
class DocumentBackend;
}
namespace glimmet::cloud::listen {
class ChangeHub;
}

namespace glimmet::cloud::storage {

// A failure of the database itself (not of the request): the service answers
// "unavailable", or "deadline-exceeded" for a read stopped at its time limit.
class StorageError : public std::runtime_error {
 public:
  enum class Kind { unavailable, timeout, conflict, other };
  StorageError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

struct Blob {
  std::string bytes;
};
using Value = std::variant<std::nullptr_t, std::int64_t, std::string, Blob>;
using Values = std::vector<Value>;

// A statement's result: rows of columns, each column text or null.
class Rows {
 public:
  using Row = std::vector<std::optional<std::string>>;

  std::size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  bool is_null(std::size_t row, std::size_t column) const { return !rows_[row][column]; }
  const std::string& text(std::size_t row, std::size_t column) const;
  std::optional<std::string> optional_text(std::size_t row, std::size_t column) const {
    return rows_[row][column];
  }
  std::int64_t integer(std::size_t row, std::size_t column) const;
  void add(Row row) { rows_.push_back(std::move(row)); }

 private:
  std::vector<Row> rows_;
};

// Statements of one transaction, in order. (By value: a coroutine starts
// when it is awaited, after a caller's temporaries are gone.)
class Session {
 public:
  virtual ~Session() = default;
  virtual net::awaitable<Rows> run(std::string sql, Values params) = 0;
};

enum class Access { read, write };
using Work = std::function<net::awaitable<void>(Session&)>;

class Storage {
 public:
  virtual ~Storage() = default;

  // Runs `work` in one transaction, committed when it returns and rolled
  // back when it throws. Write transactions that collide with another
  // instance's are run again, so `work` must not do anything but its
  // statements (and must not wait on anything else while it runs).
  virtual net::awaitable<void> transact(Access access, Work work) = 0;

  virtual documents::DocumentBackend& documents() = 0;

  // True when several instances may share this database (keys, counters and
  // the commit feed then live in it).
  virtual bool shared() const = 0;

  // Publishes other instances' commits to `hub` from now on (a database
  // only this instance writes has none).
  virtual void follow_commits(std::shared_ptr<listen::ChangeHub> hub) { (void)hub; }

  // Runs `task` every `period` while the storage lives (a shared database's
  // keys are read again this way); a failed run is logged and tried again.
  virtual void every(std::chrono::seconds period, std::function<net::awaitable<void>()> task) {
    (void)period;
    (void)task;
  }

  // Waits for queued work and stops; later calls fail.
  virtual void shutdown() = 0;
};

// `f(Session&)` returning awaitable<R>, in a transaction; its result.
template <class R, class F>
net::awaitable<R> in_transaction(Storage& storage, Access access, F f) {
  // Locals, not parameters, reach the lambda (see DocumentStore::get).
  auto body = std::move(f);
  std::optional<R> result;
  Work work = [&body, &result](Session& session) -> net::awaitable<void> {
    result.emplace(co_await body(session));
  };
  auto pending = storage.transact(access, work);
  co_await std::move(pending);
  co_return std::move(*result);
}

// Runs `work` in a transaction and waits for it, blocking this thread (start-up
// work and tests; never on a server thread or the database's own loop).
void transact_now(Storage& storage, Access access, Work work);

// Opens the storage a CLOUD_DATABASE_URL names ("postgresql://..."), or the
// SQLite database in `data_dir` when the address is empty.
struct StorageSettings {
  std::string database_url;
  std::string data_dir;
  int readers = 2;
  std::chrono::milliseconds read_timeout{5000};
  int connections = 8;  // PostgreSQL: connections per instance
};
std::unique_ptr<Storage> open_storage(const StorageSettings& settings);

}  // namespace glimmet::cloud::storage
