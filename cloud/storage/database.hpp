#pragma once
// The service's SQLite database: one writer connection on its own thread
// (SQLite takes one writer at a time anyway) and a small pool of reader
// connections, so that no blocking SQLite call ever runs on a server thread.
// WAL mode with synchronous=FULL: a commit returns only once its WAL frames
// are on disk.

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "cloud/storage/sqlite.hpp"
#include "core/net/asio.hpp"

namespace glimmet::cloud::storage {

namespace asio = net::asio;

// Runs f() on `pool` and resumes the awaiting coroutine on its own executor
// with the result (or f's exception).
//
// Built around GCC 12 with Boost 1.74: objects that reach use_awaitable's
// initiation as arguments, or a coroutine as by-value parameters, may be
// copied bit by bit and destroyed twice. So the initiation carries only a
// reference and a plain pointer, and the job is owned again (by a
// unique_ptr) the moment the initiation runs, in ordinary code. For the
// same reason callers build every awaitable in a statement of its own
// (`auto pending = db.write(...); co_await std::move(pending);`), so that no
// temporary of theirs lives across a suspension.
template <class R, class F>
net::awaitable<R> run_on(asio::thread_pool& pool, F f) {
  F* job = std::make_unique<F>(std::move(f)).release();
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr, R)>(
      [&pool, job](auto handler) {
        std::unique_ptr<F> owned(job);
        auto work = asio::make_work_guard(asio::get_associated_executor(handler));
        asio::post(pool, [handler = std::move(handler), owned = std::move(owned),
                          work = std::move(work)]() mutable {
          std::exception_ptr error;
          std::optional<R> result;
          try {
            result.emplace((*owned)());
          } catch (...) {
            error = std::current_exception();
          }
          auto executor = asio::get_associated_executor(handler);
          asio::post(executor,
                     [handler = std::move(handler), error, result = std::move(result)]() mutable {
                       handler(error, result ? std::move(*result) : R{});
                     });
          work.reset();
        });
      },
      asio::use_awaitable);
}

class Database {
 public:
  // Opens (creating when needed) <directory>/cloud.sqlite3 and brings its
  // schema up to date. A read that runs longer than `read_timeout` is
  // interrupted (SqliteError with SQLITE_INTERRUPT), so that no query can hold
  // a reader thread for long.
  Database(const std::filesystem::path& directory, int readers = 2,
           std::chrono::milliseconds read_timeout = std::chrono::seconds(5));
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // f(Connection&) on the writer thread.
  template <class F>
  auto write(F f) -> net::awaitable<std::invoke_result_t<F, Connection&>> {
    using R = std::invoke_result_t<F, Connection&>;
    return run_on<R>(writer_pool_, [this, f = std::move(f)]() mutable { return f(*writer_); });
  }

  // f(Connection&) on a reader thread with a reader connection of its own.
  template <class F>
  auto read(F f) -> net::awaitable<std::invoke_result_t<F, Connection&>> {
    using R = std::invoke_result_t<F, Connection&>;
    return run_on<R>(reader_pool_, [this, f = std::move(f)]() mutable {
      auto lease = borrow_reader();
      ReadDeadline deadline(*lease.connection, read_timeout_);
      return f(*lease.connection);
    });
  }

  // Blocking writer access for start-up work, before the service takes requests.
  template <class F>
  auto write_now(F f) {
    std::lock_guard lock(startup_mutex_);
    return f(*writer_);
  }

  // Waits for queued work and stops the threads; later calls fail.
  void shutdown();

 private:
  // Interrupts the connection's statements once the time is up.
  class ReadDeadline {
   public:
    ReadDeadline(Connection& connection, std::chrono::milliseconds timeout);
    ~ReadDeadline();
    ReadDeadline(const ReadDeadline&) = delete;
    ReadDeadline& operator=(const ReadDeadline&) = delete;

   private:
    Connection& connection_;
    std::chrono::steady_clock::time_point until_;
  };

  struct Lease {
    Database* owner;
    std::unique_ptr<Connection> connection;
    ~Lease();
  };
  Lease borrow_reader();

  std::filesystem::path file_;
  std::chrono::milliseconds read_timeout_;
  std::unique_ptr<Connection> writer_;
  std::mutex readers_mutex_;
  std::vector<std::unique_ptr<Connection>> idle_readers_;
  std::mutex startup_mutex_;
  asio::thread_pool writer_pool_{1};
  asio::thread_pool reader_pool_;
};

// Opens a connection with the service's pragmas and SQL functions.
std::unique_ptr<Connection> open_connection(const std::filesystem::path& file, bool read_only);

}  // namespace glimmet::cloud::storage
