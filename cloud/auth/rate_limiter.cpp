/*
 * Keeps a queue of failure times for each key, oldest in front, and reports a key as blocked while
 * enough of them lie inside the window; one mutex guards the map.
 */
#include "cloud/auth/rate_limiter.hpp"

namespace glimmet::cloud::auth {

// Stops at the first recent entry, which works because times are appended in order. With a
// 900-second window, a failure at 100 counts at 999 and is gone at 1000.
void RateLimiter::expire(std::deque<Clock::time_point>& times, Clock::time_point now) const {
  while (!times.empty() && now - times.front() >= window_) times.pop_front();
}

bool RateLimiter::blocked(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto it = failures_.find(key);
  if (it == failures_.end()) return false;
  expire(it->second, now);
  if (it->second.empty()) {
    failures_.erase(it);
    return false;
  }
  // With a limit of 5, the fifth recent failure already blocks.
  return it->second.size() >= limit_;
}

void RateLimiter::record_failure(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto& times = failures_[key];
  expire(times, now);
  times.push_back(now);
  // Bounded memory even under a flood: only the newest `limit_` matter.
  while (times.size() > limit_) times.pop_front();
}

void RateLimiter::clear(const std::string& key) {
  std::lock_guard lock(mutex_);
  failures_.erase(key);
}

}  // namespace glimmet::cloud::auth
