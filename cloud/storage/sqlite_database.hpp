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

#include "cloud/storage/run_on.hpp"
#include "cloud/storage/sqlite.hpp"
#include "cloud/storage/storage.hpp"
#include "core/net/asio.hpp"

namespace glimmet::cloud::storage {

namespace asio = net::asio;

class SqliteDatabase : public Storage {
 public:
  // Opens (creating when needed) <directory>/cloud.sqlite3 and brings its
  // schema up to date. A read that runs longer than `read_timeout` is
  // interrupted (SqliteError with SQLITE_INTERRUPT), so that no query can hold
  // a reader thread for long.
  SqliteDatabase(const std::filesystem::path& directory, int readers = 2,
                 std::chrono::milliseconds read_timeout = std::chrono::seconds(5));
  ~SqliteDatabase() override;
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // The work runs on the writer (or a reader) thread from start to end: its
  // statements complete at once, so no other transaction runs in between.
  net::awaitable<void> transact(Access access, Work work) override;
  documents::DocumentBackend& documents() override { return *documents_; }
  bool shared() const override { return false; }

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
  void shutdown() override;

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
    SqliteDatabase* owner;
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
  std::unique_ptr<documents::DocumentBackend> documents_;
};

// Opens a connection with the service's pragmas and SQL functions.
std::unique_ptr<Connection> open_connection(const std::filesystem::path& file, bool read_only);

}  // namespace glimmet::cloud::storage
