#pragma once
// The service's database in PostgreSQL, shared by every instance: a bounded
// pool of connections driven by one event loop of its own (no thread per
// query), transactions on them, the documents, and the feed of other
// instances' commits (LISTEN/NOTIFY). A lost connection is replaced on the
// next use; while the database cannot be reached every request fails with
// "unavailable".

#include <deque>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cloud/storage/postgres/pg_connection.hpp"
#include "cloud/storage/storage.hpp"

namespace glimmet::cloud::storage::postgres {

class PgCommitFeed;

class PgDatabase : public Storage {
 public:
  // Connects, creates or migrates the schema (throws when the database
  // cannot be reached).
  PgDatabase(std::string url, int connections, std::chrono::milliseconds read_timeout);
  ~PgDatabase() override;

  net::awaitable<void> transact(Access access, Work work) override;
  documents::DocumentBackend& documents() override { return *documents_; }
  bool shared() const override { return true; }
  void follow_commits(std::shared_ptr<listen::ChangeHub> hub) override;
  void every(std::chrono::seconds period, std::function<net::awaitable<void>()> task) override;
  void shutdown() override;

  // A connection of the pool for one transaction; returned when the lease ends.
  class Lease {
   public:
    Lease(PgDatabase& owner, std::unique_ptr<PgConnection> connection)
        : owner_(&owner), connection_(std::move(connection)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    PgConnection& operator*() { return *connection_; }
    PgConnection* operator->() { return connection_.get(); }

   private:
    PgDatabase* owner_;
    std::unique_ptr<PgConnection> connection_;
  };
  // On the database's event loop only.
  net::awaitable<Lease> acquire();
  // Runs `body(connection)` in a transaction on the database's event loop;
  // write transactions that collide with another's run again.
  net::awaitable<void> in_transaction(Access access,
                                      std::function<net::awaitable<void>(PgConnection&)> body);

  // in_transaction, awaited from any thread.
  net::awaitable<void> run(Access access, std::function<net::awaitable<void>(PgConnection&)> body);

  asio::any_io_executor executor() { return io_.get_executor(); }
  const std::string& url() const { return url_; }
  // The channel this database's commits are announced on (one per schema).
  const std::string& channel() const { return channel_; }
  std::chrono::milliseconds read_timeout() const { return read_timeout_; }

  // Blocking: runs `work` on the event loop and waits for it (start-up only).
  template <class R>
  R run_now(std::function<net::awaitable<R>()> work) {
    std::promise<R> done;
    asio::co_spawn(io_, work(), [&done](std::exception_ptr error, R result) {
      if (error)
        done.set_exception(error);
      else
        done.set_value(std::move(result));
    });
    return done.get_future().get();
  }

 private:
  void give_back(std::unique_ptr<PgConnection> connection);
  void migrate();

  std::string url_;
  std::size_t limit_;
  std::chrono::milliseconds read_timeout_;
  std::string channel_;
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> keep_running_;
  std::thread loop_;
  std::future<void> finished_;
  // Pool state, touched on the event loop only.
  std::vector<std::unique_ptr<PgConnection>> idle_;
  std::size_t open_ = 0;
  std::deque<std::shared_ptr<asio::steady_timer>> waiters_;
  std::vector<std::shared_ptr<asio::steady_timer>> periodic_;
  std::unique_ptr<documents::DocumentBackend> documents_;
  std::shared_ptr<PgCommitFeed> feed_;
  bool stopped_ = false;
};

}  // namespace glimmet::cloud::storage::postgres
