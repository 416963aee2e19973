#pragma once
// Failed sign-ins per client address. A few cost nothing; once they are
// spent, each failure makes the address wait before its next attempt, twice
// as long as the last time, up to a ceiling. The account itself is never locked: its
// owner, signing in from elsewhere, is not held up by someone guessing.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace glimmet::cloud::auth {

struct BackoffSettings {
  std::size_t free_failures = 5;
  std::chrono::seconds first_wait{1};
  std::chrono::seconds longest_wait{900};
  std::chrono::seconds forget_after{900};  // failures this old no longer count
};

// The wait after the `failures`-th failure in a row: none while they are
// free, then first_wait, doubling each time, up to longest_wait.
std::optional<std::chrono::seconds> backoff_after(const BackoffSettings& settings,
                                                  std::size_t failures);

class FailureBackoff {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FailureBackoff(BackoffSettings settings) : settings_(settings) {}

  // How long `key` must still wait, or nullopt when it may try now.
  std::optional<std::chrono::seconds> wait_for(const std::string& key,
                                               Clock::time_point now = Clock::now());
  // A failure from `key` on `account`; the account remembers its last few
  // failing addresses, so that proving ownership (a password reset) frees them.
  void record_failure(const std::string& key, const std::string& account,
                      Clock::time_point now = Clock::now());
  void clear(const std::string& key);
  void clear_account(const std::string& account);

 private:
  struct Entry {
    std::size_t failures = 0;
    Clock::time_point last_failure;
    Clock::time_point blocked_until;
  };
  void forget_old(Clock::time_point now);

  BackoffSettings settings_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, std::vector<std::string>> keys_by_account_;
};

}  // namespace glimmet::cloud::auth
