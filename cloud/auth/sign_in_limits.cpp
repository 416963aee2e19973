/*
 * Decides whether a client address may try to sign in or create a guest account, with two
 * interchangeable implementations behind one interface. Both follow the same cycle: must_wait
 * asks, failed counts against an address and notes the account it tried, and succeeded or forgive
 * wipes that count. One keeps its counts in memory; the other runs each step as a transaction on
 * shared tables, where a second table links accounts to the addresses that failed on them. The two
 * functions at the end pick the implementation.
 */
#include "cloud/auth/sign_in_limits.hpp"

#include "cloud/auth/rate_limiter.hpp"
#include "server/common/rate_limit.hpp"

namespace glimmet::cloud::auth {
namespace {

// How many addresses per account stay within reach of forgive, newest failures first.
constexpr std::int64_t kFailingAddressesKept = 16;

std::int64_t epoch_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t ms(std::chrono::seconds seconds) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(seconds).count();
}

class MemoryLimits : public SignInLimits {
 public:
  explicit MemoryLimits(SignInLimitSettings settings)
      : failures_(settings.failed_sign_ins),
        guests_per_address_(settings.guests_per_address_per_minute),
        guests_(settings.guests_per_minute) {}

  net::awaitable<bool> must_wait(std::string address) override {
    co_return failures_.wait_for(address).has_value();
  }
  net::awaitable<void> failed(std::string address, std::string account) override {
    failures_.record_failure(address, account);
    co_return;
  }
  net::awaitable<void> succeeded(std::string address) override {
    failures_.clear(address);
    co_return;
  }
  net::awaitable<void> forgive(std::string account) override {
    failures_.clear_account(account);
    co_return;
  }
  net::awaitable<bool> admit_guest(std::string address) override {
    // A result from admit means refusal, hence the negations. The && stops at an address over its
    // own limit, so its further attempts use up nothing of the total shared by everyone.
    co_return !guests_per_address_.admit(address) && !guests_.admit("");
  }

 private:
  FailureBackoff failures_;
  server::RateLimit guests_per_address_;
  server::RateLimit guests_;
};

// The work lambdas capture the method's locals by reference, so each method must await its
// transaction before it returns. The storage is held by reference too and must outlive this
// object.
class SharedLimits : public SignInLimits {
 public:
  SharedLimits(storage::Storage& storage, SignInLimitSettings settings)
      : storage_(storage),
        settings_(settings),
        guests_per_address_("guest-address", settings.guests_per_address_per_minute,
                            std::chrono::seconds(60)),
        guests_("guests", settings.guests_per_minute, std::chrono::seconds(60)) {}

  net::awaitable<bool> must_wait(std::string address_in) override {
    const auto address = std::move(address_in);
    const auto forget = ms(settings_.failed_sign_ins.forget_after);
    bool waits = false;
    auto work = [&](storage::Session& db) -> net::awaitable<void> {
      auto reading =
          db.run("SELECT last_failure_ms, blocked_until_ms FROM sign_in_backoff WHERE key = ?1",
                 {address});
      const auto rows = co_await std::move(reading);
      const auto now = epoch_ms();
      // An address without a row is free. Otherwise both must hold: the last failure is not yet
      // forgotten and the end of the block still lies ahead.
      waits = !rows.empty() && now - rows.integer(0, 0) < forget && now < rows.integer(0, 1);
    };
    auto pending = storage_.transact(storage::Access::read, work);
    co_await std::move(pending);
    co_return waits;
  }

  net::awaitable<void> failed(std::string address_in, std::string account_in) override {
    const auto address = std::move(address_in);
    const auto account = std::move(account_in);
    const auto& backoff = settings_.failed_sign_ins;
    auto work = [&](storage::Session& db) -> net::awaitable<void> {
      const auto now = epoch_ms();
      // Locked: two instances counting the same address count both failures.
      auto reading =
          db.run("SELECT failures, last_failure_ms FROM sign_in_backoff WHERE key = ?1 FOR UPDATE",
                 {address});
      const auto rows = co_await std::move(reading);
      std::size_t failures = 0;
      // A forgotten run starts over: after five failures and a pause of at least forget_after, the
      // next one counts as the first, not the sixth.
      if (!rows.empty() && now - rows.integer(0, 1) < ms(backoff.forget_after))
        failures = static_cast<std::size_t>(rows.integer(0, 0));
      ++failures;
      const auto wait = backoff_after(backoff, failures);
      // Without a wait the block ends at `now`, which the strict comparison in must_wait reads as
      // free.
      auto writing = db.run(
          "INSERT INTO sign_in_backoff(key, failures, last_failure_ms, blocked_until_ms) "
          "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (key) DO UPDATE SET failures = "
          "excluded.failures, last_failure_ms = excluded.last_failure_ms, blocked_until_ms = "
          "excluded.blocked_until_ms",
          {address, static_cast<std::int64_t>(failures), now, wait ? now + ms(*wait) : now});
      co_await std::move(writing);
      // The counter knows only addresses; this pair is what lets forgive find them from an
      // account.
      auto noting = db.run(
          "INSERT INTO sign_in_backoff_accounts(account, key, at_ms) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (account, key) DO UPDATE SET at_ms = excluded.at_ms",
          {account, address, now});
      co_await std::move(noting);
      // A seventeenth address pushes out the one that failed longest ago, and forgiving this
      // account no longer frees that one.
      auto trimming = db.run(
          "DELETE FROM sign_in_backoff_accounts WHERE account = ?1 AND key NOT IN (SELECT key "
          "FROM sign_in_backoff_accounts WHERE account = ?1 ORDER BY at_ms DESC LIMIT ?2)",
          {account, kFailingAddressesKept});
      co_await std::move(trimming);
      // Failures this old count for nothing anywhere: their rows go.
      const auto stale = now - ms(backoff.forget_after);
      auto pruning = db.run("DELETE FROM sign_in_backoff WHERE last_failure_ms < ?1", {stale});
      co_await std::move(pruning);
      auto pruning_accounts =
          db.run("DELETE FROM sign_in_backoff_accounts WHERE at_ms < ?1", {stale});
      co_await std::move(pruning_accounts);
    };
    auto pending = storage_.transact(storage::Access::write, work);
    co_await std::move(pending);
  }

  // Wipes the address's counter but leaves its account pairs, which go by forgive, trimming or
  // age.
  net::awaitable<void> succeeded(std::string address_in) override {
    const auto address = std::move(address_in);
    auto work = [&](storage::Session& db) -> net::awaitable<void> {
      auto clearing = db.run("DELETE FROM sign_in_backoff WHERE key = ?1", {address});
      co_await std::move(clearing);
    };
    auto pending = storage_.transact(storage::Access::write, work);
    co_await std::move(pending);
  }

  net::awaitable<void> forgive(std::string account_in) override {
    const auto account = std::move(account_in);
    auto work = [&](storage::Session& db) -> net::awaitable<void> {
      // Frees each address entirely, including failures it made on other accounts, because the
      // counter is per address. The subquery needs the pairs, so they are deleted second.
      auto clearing = db.run(
          "DELETE FROM sign_in_backoff WHERE key IN (SELECT key FROM sign_in_backoff_accounts "
          "WHERE account = ?1)",
          {account});
      co_await std::move(clearing);
      auto forgetting =
          db.run("DELETE FROM sign_in_backoff_accounts WHERE account = ?1", {account});
      co_await std::move(forgetting);
    };
    auto pending = storage_.transact(storage::Access::write, work);
    co_await std::move(pending);
  }

  // Both checks come before either record, so a refused guest uses up neither limit. With limits
  // of 20 and 600, the 21st guest from one address within a minute is refused and the total stays
  // untouched.
  net::awaitable<bool> admit_guest(std::string address_in) override {
    const auto address = std::move(address_in);
    bool admitted = true;
    auto work = [&](storage::Session& db) -> net::awaitable<void> {
      // The guard gives 0 its meaning of no limit: blocked tests count >= limit, so a limit of 0
      // would refuse everyone.
      if (settings_.guests_per_address_per_minute > 0) {
        auto checking = guests_per_address_.blocked(db, address);
        if (co_await std::move(checking)) {
          admitted = false;
          co_return;
        }
      }
      if (settings_.guests_per_minute > 0) {
        // The empty key makes one counter for all addresses together.
        auto checking = guests_.blocked(db, "");
        if (co_await std::move(checking)) {
          admitted = false;
          co_return;
        }
      }
      if (settings_.guests_per_address_per_minute > 0) {
        auto counting = guests_per_address_.record(db, address);
        co_await std::move(counting);
      }
      if (settings_.guests_per_minute > 0) {
        auto counting = guests_.record(db, "");
        co_await std::move(counting);
      }
    };
    auto pending = storage_.transact(storage::Access::write, work);
    co_await std::move(pending);
    co_return admitted;
  }

 private:
  storage::Storage& storage_;
  SignInLimitSettings settings_;
  RateLimiter guests_per_address_;
  RateLimiter guests_;
};

}  // namespace

std::unique_ptr<SignInLimits> memory_sign_in_limits(SignInLimitSettings settings) {
  return std::make_unique<MemoryLimits>(settings);
}

// Keeps a reference to `storage`, which must outlive the returned object.
std::unique_ptr<SignInLimits> shared_sign_in_limits(storage::Storage& storage,
                                                    SignInLimitSettings settings) {
  return std::make_unique<SharedLimits>(storage, settings);
}

}  // namespace glimmet::cloud::auth
