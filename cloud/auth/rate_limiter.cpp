/*
 * Keeps one row in rate_events per recorded attempt, under a key made of the limiter's kind and
 * the caller's key. Asking and counting are separate: blocked only reads, so the caller has to
 * call record itself, and clear drops a key's history.
 */
#include "cloud/auth/rate_limiter.hpp"

namespace glimmet::cloud::auth {
namespace {

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Attempts older than this are of no limiter's window.
constexpr std::int64_t kKeptMs = 24LL * 3600 * 1000;

}  // namespace

net::awaitable<bool> RateLimiter::blocked(storage::Session& db, std::string key_in) const {
  const auto key = kind_ + ":" + key_in;
  const std::int64_t since = now_ms() - std::chrono::milliseconds(window_).count();
  auto pending =
      db.run("SELECT count(*) FROM rate_events WHERE key = ?1 AND at_ms > ?2", {key, since});
  const auto rows = co_await std::move(pending);
  // With a limit of 3, three attempts inside the window block the fourth.
  co_return rows.integer(0, 0) >= static_cast<std::int64_t>(limit_);
}

net::awaitable<void> RateLimiter::record(storage::Session& db, std::string key_in) const {
  const auto key = kind_ + ":" + key_in;
  const auto now = now_ms();
  auto insert = db.run("INSERT INTO rate_events(key, at_ms) VALUES (?1, ?2)", {key, now});
  co_await std::move(insert);
  // Bounded even under a flood: only the newest `limit` of a key matter, and
  // nothing outlives every window.
  auto trim = db.run(
      "DELETE FROM rate_events WHERE key = ?1 AND at_ms < (SELECT at_ms FROM rate_events "
      "WHERE key = ?1 ORDER BY at_ms DESC LIMIT 1 OFFSET ?2)",
      {key, static_cast<std::int64_t>(limit_) - 1});
  // With a limit of 3, OFFSET 2 finds the third newest time and anything older goes. With fewer
  // than three rows the subquery is null and nothing is deleted.
  co_await std::move(trim);
  // Reaches across the keys of every limiter, so no window may be longer than 24 hours.
  auto prune = db.run("DELETE FROM rate_events WHERE at_ms < ?1", {now - kKeptMs});
  co_await std::move(prune);
}

net::awaitable<void> RateLimiter::clear(storage::Session& db, std::string key_in) const {
  const auto key = kind_ + ":" + key_in;
  auto pending = db.run("DELETE FROM rate_events WHERE key = ?1", {key});
  co_await std::move(pending);
}

}  // namespace glimmet::cloud::auth
