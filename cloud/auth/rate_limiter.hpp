#pragma once
// Counts failed sign-in attempts per key (an account, a client address) in a
// sliding window; a key over its limit is refused until old failures age out.

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace glimmet::cloud::auth {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(std::size_t limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  bool blocked(const std::string& key, Clock::time_point now = Clock::now());
  void record_failure(const std::string& key, Clock::time_point now = Clock::now());
  void clear(const std::string& key);

 private:
  void expire(std::deque<Clock::time_point>& times, Clock::time_point now) const;

  std::size_t limit_;
  std::chrono::seconds window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> failures_;
};

}  // namespace glimmet::cloud::auth
