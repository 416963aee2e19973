/*
 * Runs transactions for callers on any thread, on one event-loop thread that owns the connection
 * pool. A transaction enters the loop through run, then in_transaction leases a connection, sends
 * BEGIN, the caller's work and COMMIT, and the lease's destructor hands the connection to
 * give_back, which wakes a waiting acquire. The pool's state has no lock, because it is touched on
 * the loop alone; new code must reach it by posting to io_. The constructor starts the loop before
 * it migrates, and shutdown posts its closing work there before joining the thread.
 */
#include "cloud/storage/postgres/pg_database.hpp"

#include <spdlog/spdlog.h>

#include "cloud/documents/pg_documents.hpp"
#include "cloud/storage/migrations.hpp"
#include "cloud/storage/postgres/pg_commit_feed.hpp"

namespace glimmet::cloud::storage::postgres {
namespace {

// Statements of one transaction on one connection.
class PgSession : public Session {
 public:
  explicit PgSession(PgConnection& connection) : connection_(connection) {}
  net::awaitable<Rows> run(std::string sql_in, Values params_in) override {
    // Arguments move into locals and the awaitable gets a statement of its own, for the reason
    // given at run_on; keep this shape when editing.
    auto sql = std::move(sql_in);
    auto params = std::move(params_in);
    auto pending = connection_.query(std::move(sql), std::move(params));
    const auto result = co_await std::move(pending);
    co_return result.to_rows();
  }

 private:
  PgConnection& connection_;
};

// Any number: the lock that lets one instance at a time migrate.
constexpr std::int64_t kMigrationLock = 7'261'539'002;

}  // namespace

PgDatabase::Lease::~Lease() {
  // A moved-from lease holds no connection, so each connection is given back once.
  if (connection_) owner_->give_back(std::move(connection_));
}

PgDatabase::PgDatabase(std::string url, int connections, std::chrono::milliseconds read_timeout)
    : url_(std::move(url)),
      limit_(static_cast<std::size_t>(std::max(1, connections))),
      read_timeout_(read_timeout),
      keep_running_(asio::make_work_guard(io_)) {
  // std::thread has no timed join, so the loop signals its end through this promise and shutdown
  // can wait for it with a limit.
  std::promise<void> finished;
  finished_ = finished.get_future();
  loop_ = std::thread([this, finished = std::move(finished)]() mutable {
    io_.run();
    finished.set_value();
  });
  try {
    migrate();
    documents_ = std::make_unique<documents::PgDocuments>(*this);
  } catch (...) {
    // The destructor does not run when a constructor throws, and destroying a joinable std::thread
    // ends the process, so the loop is stopped here first.
    shutdown();
    throw;
  }
}

PgDatabase::~PgDatabase() { shutdown(); }

void PgDatabase::shutdown() {
  if (!loop_.joinable()) return;
  // Everything of the pool is closed on its own loop, which then runs out of
  // work (a query still in flight gets a few seconds to finish).
  asio::post(io_, [this] {
    // Cancelled waiters resume in acquire, where this flag makes them throw instead of queueing
    // again. It also makes give_back drop connections that are still on lease.
    stopped_ = true;
    if (feed_) feed_->stop();
    feed_.reset();
    idle_.clear();
    for (auto& waiter : waiters_) waiter->cancel();
    waiters_.clear();
    for (auto& timer : periodic_) timer->cancel();
    periodic_.clear();
  });
  keep_running_.reset();
  if (finished_.wait_for(std::chrono::seconds(5)) != std::future_status::ready) io_.stop();
  loop_.join();
}

void PgDatabase::migrate() {
  run_now<bool>([this]() -> net::awaitable<bool> {
    auto body = [this](PgConnection& db) -> net::awaitable<void> {
      // The lock lasts until this transaction ends, so commit and rollback both release it. The
      // version is read after the lock is held; read earlier, it could miss what another instance
      // was just applying.
      auto locking = db.query("SELECT pg_advisory_xact_lock(?1)", {kMigrationLock});
      co_await std::move(locking);
      auto table = db.execute(
          "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
          "applied_at BIGINT NOT NULL)");
      co_await std::move(table);
      auto reading = db.query("SELECT coalesce(max(version), 0) FROM schema_migrations", {});
      const auto applied = (co_await std::move(reading)).integer(0, 0);
      for (const auto& migration : postgres_migrations()) {
        // With 3 as the highest version noted, 1 to 3 are skipped and 4 onwards run; an empty
        // table counts as 0. A new migration needs a number above the existing ones, or databases
        // already past it will skip it.
        if (migration.version <= applied) continue;
        auto applying = db.execute(std::string(migration.sql));
        co_await std::move(applying);
        auto noting = db.query(
            "INSERT INTO schema_migrations(version, applied_at) VALUES "
            "(?1, extract(epoch from now())::bigint)",
            {std::int64_t{migration.version}});
        co_await std::move(noting);
      }
      auto schema = db.query("SELECT current_schema()", {});
      const auto name = std::string((co_await std::move(schema)).text(0, 0));
      channel_ = name == "public" ? "glimmet_commits" : "glimmet_commits_" + name;
    };
    auto pending = in_transaction(Access::write, body);
    co_await std::move(pending);
    co_return true;
  });
}

void PgDatabase::follow_commits(std::shared_ptr<listen::ChangeHub> hub) {
  auto feed = std::make_shared<PgCommitFeed>(*this, std::move(hub));
  asio::post(io_, [this, feed] {
    if (stopped_) return;
    feed_ = feed;
    feed->start();
  });
}

void PgDatabase::every(std::chrono::seconds period, std::function<net::awaitable<void>()> task) {
  asio::post(io_, [this, period, task = std::move(task)]() mutable {
    if (stopped_) return;
    auto timer = std::make_shared<asio::steady_timer>(io_);
    periodic_.push_back(timer);
    asio::co_spawn(
        io_,
        [this, period, timer, task = std::move(task)]() -> net::awaitable<void> {
          for (;;) {
            // The wait starts after the previous run has ended, so runs of one task do not
            // overlap: a period of 60 s and a task of 5 s give a start every 65 s.
            timer->expires_after(period);
            boost::system::error_code ec;
            co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
            if (ec || stopped_) co_return;
            try {
              auto running = task();
              co_await std::move(running);
            } catch (const std::exception& error) {
              spdlog::warn("[cloud] a periodic task failed: {}", error.what());
            }
          }
        },
        asio::detached);
  });
}

void PgDatabase::give_back(std::unique_ptr<PgConnection> connection) {
  // open_ counts idle and leased connections and those being opened. Going idle leaves it
  // unchanged, while dropping a connection frees its slot.
  if (connection && connection->healthy() && !stopped_) {
    idle_.push_back(std::move(connection));
  } else {
    --open_;
  }
  if (!waiters_.empty()) {
    // Cancelling the timer is the wake-up signal. One waiter is woken per return, the oldest
    // first, and it checks the pool again because another coroutine may have taken the connection
    // meanwhile.
    waiters_.front()->cancel();
    waiters_.pop_front();
  }
}

net::awaitable<PgDatabase::Lease> PgDatabase::acquire() {
  for (;;) {
    if (stopped_) throw PgError("postgresql: the service is stopping", "57P01");
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      if (connection->healthy()) co_return Lease(*this, std::move(connection));
      --open_;
      continue;
    }
    if (open_ < limit_) {
      // The slot is taken before the first suspension; otherwise other coroutines could pass the
      // limit check while this connection is still opening.
      ++open_;
      std::unique_ptr<PgConnection> connection;
      std::exception_ptr failure;
      try {
        auto opening = PgConnection::open(executor(), url_);
        connection = co_await std::move(opening);
        // Each statement is planned for its own values. A plan kept from when
        // a table was small (a scan of a few pages) would otherwise stay until
        // the table is next analysed, and every commit would read the whole
        // table to find its documents.
        auto tuning = connection->execute("SET plan_cache_mode = force_custom_plan");
        co_await std::move(tuning);
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        // Passing null frees the reserved slot and wakes a waiter, which can then try to open a
        // connection itself.
        give_back(nullptr);
        std::rethrow_exception(failure);
      }
      co_return Lease(*this, std::move(connection));
    }
    // Every connection is in use: wait for one to come back.
    auto timer = std::make_shared<asio::steady_timer>(io_, asio::steady_timer::time_point::max());
    // The timer never expires by itself; give_back or shutdown ends the wait by cancelling it.
    waiters_.push_back(timer);
    boost::system::error_code ignored;
    co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  }
}

net::awaitable<void> PgDatabase::in_transaction(
    Access access_in, std::function<net::awaitable<void>(PgConnection&)> body_in) {
  const auto access = access_in;
  const auto body = std::move(body_in);
  // SET LOCAL ends with the transaction, so the timeout does not stay on the pooled connection.
  // PostgreSQL reads the bare number as milliseconds.
  const std::string begin =
      access == Access::write
          ? std::string("BEGIN")
          : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET LOCAL statement_timeout = " +
                std::to_string(read_timeout_.count());
  for (int attempt = 1;; ++attempt) {
    auto acquiring = acquire();
    auto lease = co_await std::move(acquiring);
    // C++ forbids co_await inside a catch handler, so the error is kept here and the rollback is
    // awaited after the handlers.
    std::exception_ptr failure;
    bool conflict = false;
    try {
      auto beginning = lease->execute(begin);
      co_await std::move(beginning);
      auto working = body(*lease);
      co_await std::move(working);
      auto committing = lease->execute("COMMIT");
      co_await std::move(committing);
      co_return;
    } catch (const StorageError& error) {
      conflict = error.kind() == StorageError::Kind::conflict;
      failure = std::current_exception();
    } catch (...) {
      failure = std::current_exception();
    }
    if (lease->healthy()) {
      try {
        auto rolling_back = lease->execute("ROLLBACK");
        co_await std::move(rolling_back);
      } catch (const std::exception& error) {
        spdlog::warn("[cloud] a rollback failed: {}", error.what());
      }
    }
    // Another instance's transaction got there first: this one runs again.
    if (conflict && access == Access::write && attempt < 5) continue;
    std::rethrow_exception(failure);
  }
}

net::awaitable<void> PgDatabase::run(Access access_in,
                                     std::function<net::awaitable<void>(PgConnection&)> body_in) {
  const auto access = access_in;
  auto body = std::move(body_in);
  co_await asio::co_spawn(io_, in_transaction(access, std::move(body)), asio::use_awaitable);
}

net::awaitable<void> PgDatabase::transact(Access access_in, Work work_in) {
  const auto access = access_in;
  const auto work = std::move(work_in);
  std::function<net::awaitable<void>(PgConnection&)> body =
      [&work](PgConnection& connection) -> net::awaitable<void> {
    PgSession session(connection);
    auto working = work(session);
    co_await std::move(working);
  };
  auto pending = run(access, std::move(body));
  co_await std::move(pending);
}

}  // namespace glimmet::cloud::storage::postgres
