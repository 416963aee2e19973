/*
 * Runs one coroutine that listens on its own connection and forwards logged commits to the change
 * hub. Each round reads the log past seen_, publishes it and sleeps until a notification; an
 * exception drops the connection and starts over after a pause. seen_ outlives the connections, so
 * a new one resumes where the last stopped. The coroutine and stop() share alive_, listening_ and
 * pausing_ without a lock, so both must run on the database's event loop.
 */
#include "cloud/storage/postgres/pg_commit_feed.hpp"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

namespace glimmet::cloud::storage::postgres {

PgCommitFeed::PgCommitFeed(PgDatabase& database, std::shared_ptr<listen::ChangeHub> hub)
    : database_(database),
      hub_(std::move(hub)),
      seen_(hub_->latest()),
      alive_(std::make_shared<bool>(true)) {}

PgCommitFeed::~PgCommitFeed() { *alive_ = false; }

void PgCommitFeed::start() {
  // The lambda's shared_ptr keeps the feed alive until run() returns, so start() needs a feed
  // already owned by a shared_ptr.
  asio::co_spawn(
      database_.executor(),
      [feed = shared_from_this()]() -> net::awaitable<void> {
        auto running = feed->run();
        co_await std::move(running);
      },
      asio::detached);
}

void PgCommitFeed::stop() {
  *alive_ = false;
  // The flag is cleared before the cancels, so the coroutine they wake finds it false and returns
  // instead of reconnecting.
  if (listening_) listening_->cancel();
  if (pausing_) pausing_->cancel();
}

net::awaitable<void> PgCommitFeed::catch_up(PgConnection& connection) {
  auto reading = connection.query(
      "SELECT version, keys FROM commit_log WHERE version > ?1 ORDER BY version", {seen_});
  const auto log = co_await std::move(reading);
  auto oldest = connection.query("SELECT coalesce(min(version), 0) FROM commit_log", {});
  const auto first = (co_await std::move(oldest)).integer(0, 0);
  // Versions are taken as consecutive: with seen_ at 10 and the oldest entry at 15, 11 to 14 are
  // gone, so publish_unknown(14) goes out before 15 is published. An oldest entry of 11 leaves no
  // gap.
  if (log.rows() > 0 && first > seen_ + 1) {
    // The log no longer reaches back to what this instance saw last.
    hub_->publish_unknown(first - 1);
  }
  for (int row = 0; row < log.rows(); ++row) {
    const auto version = log.integer(row, 0);
    std::vector<listen::WatchKey> keys;
    for (auto& key : nlohmann::json::parse(log.text(row, 1)))
      keys.push_back(key.get<std::string>());
    hub_->publish(version, std::move(keys));
    seen_ = std::max(seen_, version);
  }
}

net::awaitable<void> PgCommitFeed::run() {
  const auto alive = alive_;
  auto executor = database_.executor();
  auto delay = std::chrono::milliseconds(100);
  while (*alive) {
    try {
      auto opening = PgConnection::open(executor, database_.url());
      auto connection = co_await std::move(opening);
      if (!*alive) co_return;
      listening_ = connection.get();
      // Declared after the connection and so destroyed before it: listening_ is null again by the
      // time the connection goes, and stop() cannot reach a destroyed one.
      struct Forget {
        PgConnection*& which;
        ~Forget() { which = nullptr; }
      } forget{listening_};
      // LISTEN comes before the first catch_up, so a commit made in between is either in the log
      // that is read or announced afterwards.
      auto listening = connection->execute("LISTEN \"" + database_.channel() + "\"");
      co_await std::move(listening);
      delay = std::chrono::milliseconds(100);
      for (;;) {
        // What was committed while nobody listened, then at each announcement.
        auto catching_up = catch_up(*connection);
        co_await std::move(catching_up);
        auto waiting = connection->notifications();
        (void)co_await std::move(waiting);
        if (!*alive) co_return;
      }
    } catch (const std::exception& error) {
      if (!*alive) co_return;
      spdlog::warn("[cloud] the commit feed lost the database, reconnecting: {}", error.what());
    }
    if (!*alive) co_return;
    asio::steady_timer pause(executor, delay);
    pausing_ = &pause;
    boost::system::error_code ignored;
    co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    pausing_ = nullptr;
    // Failed attempts wait 100, 200, 400 ms and so on up to 3200, then 5000 each time; a
    // successful LISTEN sets the delay back to 100.
    delay = std::min(delay * 2, std::chrono::milliseconds(5000));
  }
}

}  // namespace glimmet::cloud::storage::postgres
