#pragma once
// One PostgreSQL connection driven by an Asio event loop through libpq's
// non-blocking interface: connecting, statements (each prepared once per
// connection, then executed with its parameters) and notifications. Nothing
// blocks a thread; a connection is used by one coroutine at a time.

#include <libpq-fe.h>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cloud/storage/storage.hpp"
#include "core/net/asio.hpp"

namespace glimmet::cloud::storage::postgres {

namespace asio = net::asio;

// A failure of the database, with its SQLSTATE when the server sent one.
class PgError : public StorageError {
 public:
  PgError(const std::string& message, std::string sqlstate);
  const std::string& sqlstate() const { return sqlstate_; }

 private:
  std::string sqlstate_;
};

struct ClearResult {
  void operator()(PGresult* result) const { PQclear(result); }
};

// The rows of one statement.
class PgResult {
 public:
  PgResult() = default;
  explicit PgResult(PGresult* result) : result_(result) {}

  int rows() const { return result_ ? PQntuples(result_.get()) : 0; }
  int columns() const { return result_ ? PQnfields(result_.get()) : 0; }
  bool is_null(int row, int column) const { return PQgetisnull(result_.get(), row, column); }
  std::string_view text(int row, int column) const {
    return {PQgetvalue(result_.get(), row, column),
            static_cast<std::size_t>(PQgetlength(result_.get(), row, column))};
  }
  std::optional<std::string> optional_text(int row, int column) const {
    if (is_null(row, column)) return std::nullopt;
    return std::string(text(row, column));
  }
  std::int64_t integer(int row, int column) const;
  Rows to_rows() const;

 private:
  std::unique_ptr<PGresult, ClearResult> result_;
};

struct Notification {
  std::string channel;
  std::string payload;
};

class PgConnection {
 public:
  // Connects without blocking; throws PgError (unavailable) on failure.
  static net::awaitable<std::unique_ptr<PgConnection>> open(asio::any_io_executor executor,
                                                            std::string conninfo);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // One statement with parameters ?1, ?2, ... (prepared on first use).
  net::awaitable<PgResult> query(std::string sql, Values params);
  // Statements without parameters, by the simple protocol (BEGIN, LISTEN, ...).
  net::awaitable<void> execute(std::string sql);
  // Waits until notifications arrive and returns them.
  net::awaitable<std::vector<Notification>> notifications();

  // Ends what the connection waits for (its owner is stopping).
  void cancel() {
    healthy_ = false;
    if (socket_) socket_->cancel();
  }

  // False once the connection is lost: it is not used again.
  bool healthy() const { return healthy_ && PQstatus(conn_) == CONNECTION_OK; }

 private:
  PgConnection(asio::any_io_executor executor, PGconn* conn);

  net::awaitable<void> wait(bool for_write);
  net::awaitable<void> flush();
  // Every result of the statement sent; the last one, or the first error.
  net::awaitable<PgResult> collect();
  [[noreturn]] void fail(const std::string& what);
  void watch_socket();

  asio::any_io_executor executor_;
  PGconn* conn_;
  std::unique_ptr<asio::posix::stream_descriptor> socket_;
  std::unordered_map<std::string, std::string> prepared_;  // SQL -> statement name
  bool healthy_ = true;
};

// "?1" -> "$1": the statements' parameter marks as PostgreSQL writes them.
std::string postgres_sql(std::string_view sql);

}  // namespace glimmet::cloud::storage::postgres
