/*
 * Counts failures per key in memory and turns the count into a waiting time. A caller asks
 * wait_for before an attempt and reports a failed one to record_failure, which also notes the key
 * under the account so that clear_account can find it. One mutex guards both maps.
 */
#include "cloud/auth/failure_backoff.hpp"

#include <algorithm>

namespace glimmet::cloud::auth {
namespace {

constexpr std::size_t kForgetAbove = 10'000;  // addresses held before old ones are dropped
constexpr std::size_t kMostHeld = 100'000;    // beyond, only addresses still waiting are kept
constexpr std::size_t kKeysPerAccount = 16;

}  // namespace

std::optional<std::chrono::seconds> FailureBackoff::wait_for(const std::string& key,
                                                             Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  if (now - it->second.last_failure >= settings_.forget_after) {
    entries_.erase(it);
    return std::nullopt;
  }
  if (now >= it->second.blocked_until) return std::nullopt;
  // Rounded up, so that a caller who waits as long as told does not come back early: 1.2 s left is
  // reported as 2 s.
  const auto left = std::chrono::ceil<std::chrono::seconds>(it->second.blocked_until - now);
  return std::max(left, std::chrono::seconds(1));
}

void FailureBackoff::record_failure(const std::string& key, const std::string& account,
                                    Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (entries_.size() > kForgetAbove) forget_old(now);
  // Dropping these lists lifts no wait, since the counts live in entries_; clear_account just no
  // longer finds the earlier keys.
  if (keys_by_account_.size() > kMostHeld) keys_by_account_.clear();
  auto& keys = keys_by_account_[account];
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
    // The key added first makes room for the seventeenth; its own count stays.
    if (keys.size() >= kKeysPerAccount) keys.erase(keys.begin());
    keys.push_back(key);
  }
  auto& entry = entries_[key];
  // A run of failures that has gone stale starts again, so this failure counts as the first.
  if (entry.failures > 0 && now - entry.last_failure >= settings_.forget_after) entry = Entry{};
  ++entry.failures;
  entry.last_failure = now;
  if (const auto wait = backoff_after(settings_, entry.failures)) entry.blocked_until = now + *wait;
}

std::optional<std::chrono::seconds> backoff_after(const BackoffSettings& settings,
                                                  std::size_t failures) {
  if (failures < settings.free_failures) return std::nullopt;
  // 1 s once the free ones are spent, then 2 s, 4 s, ...
  const auto doublings = std::min<std::size_t>(failures - settings.free_failures, 30);
  // With the default settings the 5th failure gives 1 s, the 6th 2 s, the 14th 512 s, and the 15th
  // 900 s instead of 1024 s. The cap of 30 doublings keeps the shift within 64 bits.
  return std::min(settings.first_wait * (std::int64_t{1} << doublings), settings.longest_wait);
}

void FailureBackoff::clear(const std::string& key) {
  std::lock_guard lock(mutex_);
  entries_.erase(key);
}

void FailureBackoff::clear_account(const std::string& account) {
  std::lock_guard lock(mutex_);
  const auto it = keys_by_account_.find(account);
  if (it == keys_by_account_.end()) return;
  for (const auto& key : it->second) entries_.erase(key);
  keys_by_account_.erase(it);
}

// The caller holds mutex_. If dropping stale entries is not enough, those not waiting go too, and
// their counts start from zero.
void FailureBackoff::forget_old(Clock::time_point now) {
  std::erase_if(entries_, [&](const auto& entry) {
    return now - entry.second.last_failure >= settings_.forget_after;
  });
  if (entries_.size() > kMostHeld)
    std::erase_if(entries_, [&](const auto& entry) { return now >= entry.second.blocked_until; });
}

}  // namespace glimmet::cloud::auth
