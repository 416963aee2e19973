/*
 * Drives libpq's non-blocking interface from coroutines: a statement is queued with a PQsend call,
 * flush() pushes it out, and collect() reads until libpq reports the end of its results. Between
 * steps wait() suspends on libpq's socket, so the event loop is not blocked. A connection carries
 * one statement at a time, and a call must finish before the next begins. Broken connections go
 * through fail(), which marks the object unhealthy; an error reported for a statement is thrown by
 * collect() and leaves that mark alone.
 */
#include "cloud/storage/postgres/pg_connection.hpp"

#include <spdlog/spdlog.h>

#include <charconv>
#include <string_view>

namespace glimmet::cloud::storage::postgres {
namespace {

constexpr Oid kByteaOid = 17;

// Sorts SQLSTATE codes by what a caller can do about them. Serialization failures, deadlocks and
// unique violations count as conflicts; connection errors, server shutdowns and too many
// connections count as unavailable, as does an error that came without a code.
StorageError::Kind kind_of(const std::string& sqlstate) {
  if (sqlstate == "40001" || sqlstate == "40P01" || sqlstate == "23505")
    return StorageError::Kind::conflict;
  if (sqlstate == "57014") return StorageError::Kind::timeout;  // statement_timeout
  if (sqlstate.empty() || sqlstate.starts_with("08") || sqlstate.starts_with("57P") ||
      sqlstate == "53300")
    return StorageError::Kind::unavailable;
  return StorageError::Kind::other;
}

PgError error_of(const PGresult* result) {
  const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  return PgError(std::string("postgresql: ") + PQresultErrorMessage(result), state ? state : "");
}

// Parameters as libpq takes them: text, except bytes (binary bytea).
struct Parameters {
  // The five vectors run in parallel, one entry per parameter. A null also takes an empty text
  // entry, so that the indexes stay aligned.
  std::vector<std::string> text;
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  std::vector<Oid> types;

  explicit Parameters(const Values& params) {
    text.reserve(params.size());
    for (const auto& param : params) {
      std::visit(
          [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
              text.emplace_back();
              formats.push_back(0);
              types.push_back(0);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
              text.push_back(std::to_string(value));
              formats.push_back(0);
              types.push_back(0);
            } else if constexpr (std::is_same_v<T, Blob>) {
              text.push_back(value.bytes);
              // Format 1 is binary, so the bytes need no escaping. The type is named here, while a
              // 0 in the other branches lets the server infer it from the statement.
              formats.push_back(1);
              types.push_back(kByteaOid);
            } else {
              text.push_back(value);
              formats.push_back(0);
              types.push_back(0);
            }
          },
          param);
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
      const bool null = std::holds_alternative<std::nullptr_t>(params[i]);
      // The pointers are taken in a second loop, once text has stopped growing. They point into
      // this object's strings, so it must stay in place until the send call has copied them. An
      // empty string gives a non-null pointer and so stays distinct from null.
      values.push_back(null ? nullptr : text[i].data());
      lengths.push_back(static_cast<int>(text[i].size()));
    }
  }
};

}  // namespace

PgError::PgError(const std::string& message, std::string sqlstate)
    : StorageError(kind_of(sqlstate), message), sqlstate_(std::move(sqlstate)) {}

std::int64_t PgResult::integer(int row, int column) const {
  const auto value = text(row, column);
  std::int64_t number = 0;
  // The outcome of from_chars is not checked: text that does not start with a number, or is out of
  // range, leaves 0.
  std::from_chars(value.data(), value.data() + value.size(), number);
  return number;
}

Rows PgResult::to_rows() const {
  Rows out;
  for (int r = 0; r < rows(); ++r) {
    Rows::Row row(static_cast<std::size_t>(columns()));
    for (int c = 0; c < columns(); ++c) row[static_cast<std::size_t>(c)] = optional_text(r, c);
    out.add(std::move(row));
  }
  return out;
}

// Turns ?1 into $1 by swapping the mark and letting the digits follow unchanged, so one SQL text
// serves both databases. Quoted text is copied as it is. A doubled quote inside a literal closes
// it and reopens it at once, which keeps the tracking right.
std::string postgres_sql(std::string_view sql) {
  std::string out;
  out.reserve(sql.size());
  char quote = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
      out.push_back('$');
      continue;
    }
    out.push_back(c);
  }
  return out;
}

PgConnection::PgConnection(asio::any_io_executor executor, PGconn* conn)
    : executor_(std::move(executor)), conn_(conn) {}

PgConnection::~PgConnection() {
  // The socket is libpq's: let go of it before libpq closes it.
  if (socket_) socket_->release();
  PQfinish(conn_);
}

// libpq may move to another socket while connecting, for example when it tries the next address,
// so the descriptor is compared before it is reused. The old one is released, not closed, because
// closing sockets is libpq's job.
void PgConnection::watch_socket() {
  const int fd = PQsocket(conn_);
  if (socket_ && socket_->native_handle() == fd) return;
  if (socket_) socket_->release();
  socket_ = std::make_unique<asio::posix::stream_descriptor>(executor_, fd);
}

// Does not return, so callers need no code after it. The code 08006 makes kind_of report the error
// as unavailable.
void PgConnection::fail(const std::string& what) {
  healthy_ = false;
  throw PgError("postgresql: " + what + ": " + PQerrorMessage(conn_), "08006");
}

net::awaitable<std::unique_ptr<PgConnection>> PgConnection::open(asio::any_io_executor executor_in,
                                                                 std::string conninfo_in) {
  const auto conninfo = std::move(conninfo_in);
  auto executor = std::move(executor_in);
  PGconn* raw = PQconnectStart(conninfo.c_str());
  if (!raw) throw PgError("postgresql: out of memory", "08006");
  // Owned from here on: if a later step throws, the destructor calls PQfinish on the half-open
  // connection.
  std::unique_ptr<PgConnection> connection(new PgConnection(executor, raw));
  if (PQstatus(raw) == CONNECTION_BAD) connection->fail("cannot connect");
  PQsetnonblocking(raw, 1);
  // The server's notices ("already exists, skipping" at every start) go to
  // the service's log, not straight to stderr.
  PQsetNoticeProcessor(
      raw,
      [](void*, const char* message) {
        std::string_view text(message);
        while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        spdlog::debug("[cloud] postgresql: {}", text);
      },
      nullptr);
  for (;;) {
    const auto state = PQconnectPoll(raw);
    if (state == PGRES_POLLING_OK) break;
    if (state == PGRES_POLLING_FAILED) connection->fail("cannot connect");
    // The poll may have changed the socket, so it is looked up again before each wait, and once
    // more after the loop.
    connection->watch_socket();
    auto waiting = connection->wait(state == PGRES_POLLING_WRITING);
    co_await std::move(waiting);
  }
  connection->watch_socket();
  co_return connection;
}

// Needs watch_socket() to have run. A cancelled wait also arrives as an error, so it ends in
// fail() and leaves the connection unhealthy.
net::awaitable<void> PgConnection::wait(bool for_write) {
  boost::system::error_code ec;
  co_await socket_->async_wait(for_write ? asio::posix::stream_descriptor::wait_write
                                         : asio::posix::stream_descriptor::wait_read,
                               asio::redirect_error(asio::use_awaitable, ec));
  if (ec) fail("the connection failed (" + ec.message() + ")");
}

net::awaitable<void> PgConnection::flush() {
  for (;;) {
    // PQflush gives 0 when everything is sent, 1 when the socket is full and data remains, and a
    // negative value on failure.
    const int pending = PQflush(conn_);
    if (pending == 0) co_return;
    if (pending < 0) fail("cannot send");
    auto waiting = wait(true);
    co_await std::move(waiting);
  }
}

// Reads to the null result even after an error, because libpq refuses a new statement until the
// previous one's results are used up. The first error is kept and thrown at the end; otherwise the
// last result is returned, which for several statements is that of the final one.
net::awaitable<PgResult> PgConnection::collect() {
  PgResult last;
  std::optional<PgError> error;
  for (;;) {
    // PQgetResult would block while libpq is busy, so it is called only when a result, or the end,
    // is ready.
    while (!PQisBusy(conn_)) {
      PGresult* raw = PQgetResult(conn_);
      if (!raw) {
        if (error) throw *error;
        co_return last;
      }
      const auto status = PQresultStatus(raw);
      if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE ||
          status == PGRES_NONFATAL_ERROR) {
        if (!error) error = error_of(raw);
        PQclear(raw);
      } else {
        last = PgResult(raw);
      }
    }
    auto waiting = wait(false);
    co_await std::move(waiting);
    if (!PQconsumeInput(conn_)) fail("the connection was lost");
  }
}

net::awaitable<PgResult> PgConnection::query(std::string sql_in, Values params_in) {
  const auto sql = std::move(sql_in);
  const auto values = std::move(params_in);
  const Parameters params(values);
  // Statements are prepared once per connection and found again by their original text, the first
  // as s1, the second as s2. The entry is added only after preparing succeeded, so a failed
  // statement is prepared anew next time. Parameter types are fixed by the first call; later calls
  // send only values, lengths and formats.
  auto found = prepared_.find(sql);
  if (found == prepared_.end()) {
    const auto name = "s" + std::to_string(prepared_.size() + 1);
    const auto text = postgres_sql(sql);
    if (!PQsendPrepare(conn_, name.c_str(), text.c_str(), static_cast<int>(params.types.size()),
                       params.types.data()))
      fail("cannot send");
    auto sending = flush();
    co_await std::move(sending);
    auto preparing = collect();
    co_await std::move(preparing);
    found = prepared_.emplace(sql, name).first;
  }
  // The closing 0 asks for results as text, the form PgResult::integer parses.
  if (!PQsendQueryPrepared(conn_, found->second.c_str(), static_cast<int>(params.values.size()),
                           params.values.data(), params.lengths.data(), params.formats.data(), 0))
    fail("cannot send");
  auto sending = flush();
  co_await std::move(sending);
  auto collecting = collect();
  co_return co_await std::move(collecting);
}

// Uses the simple protocol, which takes several statements in one string but no parameters. Their
// rows are dropped; an error still throws.
net::awaitable<void> PgConnection::execute(std::string sql_in) {
  const auto sql = std::move(sql_in);
  if (!PQsendQuery(conn_, sql.c_str())) fail("cannot send");
  auto sending = flush();
  co_await std::move(sending);
  auto collecting = collect();
  co_await std::move(collecting);
}

net::awaitable<std::vector<Notification>> PgConnection::notifications() {
  std::vector<Notification> out;
  for (;;) {
    // Notifications may already have arrived along with an earlier statement's results, so libpq's
    // queue is checked before waiting; otherwise they would sit there until the socket next had
    // data.
    if (!PQconsumeInput(conn_)) fail("the connection was lost");
    while (PGnotify* notify = PQnotifies(conn_)) {
      out.push_back({notify->relname, notify->extra ? notify->extra : ""});
      PQfreemem(notify);
    }
    // Results of nothing sent (none expected) are drained.
    while (!PQisBusy(conn_)) {
      PGresult* stray = PQgetResult(conn_);
      if (!stray) break;
      PQclear(stray);
    }
    // Returns with at least one notification, together with others already queued, so a burst of
    // commits can wake the caller once.
    if (!out.empty()) co_return out;
    auto waiting = wait(false);
    co_await std::move(waiting);
  }
}

}  // namespace glimmet::cloud::storage::postgres
