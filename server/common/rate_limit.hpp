#pragma once
// Rates per key (an account, a client address, the whole service): a token
// bucket per key that holds `per_minute` requests and refills evenly over a
// minute. Keys whose buckets are full again are forgotten, so a flood of new
// keys costs a bounded table.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace glimmet::server {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  // 0 per minute: no limit.
  explicit RateLimit(std::size_t per_minute) : per_minute_(per_minute) {}

  std::size_t per_minute() const { return per_minute_; }
  // Takes one request for `key`: nullopt when admitted, else how long until
  // the next one would be (whole seconds, at least 1).
  std::optional<std::chrono::seconds> admit(const std::string& key,
                                            Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
  };
  void forget_full_buckets(Clock::time_point now);

  std::size_t per_minute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

// Requests per account and minute on what costs the operator (provider keys,
// mail); 0 switches one off.
struct AccountLimits {
  std::size_t chat = 120;       // RATE_LIMIT_CHAT_PER_MINUTE (one per persona asked)
  std::size_t transcribe = 10;  // RATE_LIMIT_TRANSCRIBE_PER_MINUTE
  std::size_t extract = 20;     // RATE_LIMIT_EXTRACT_PER_MINUTE
  std::size_t feedback = 5;     // RATE_LIMIT_FEEDBACK_PER_MINUTE

  static AccountLimits from_env();
};

// The answer to a caller over its limit: 429 with `error` readable as it is
// shown (the UI shows it as a failed reply's reason), a fixed `code`, and
// Retry-After.
struct RateLimitAnswer {
  std::string error;
  std::chrono::seconds retry_after;
};
RateLimitAnswer rate_limit_answer(std::string_view what, std::chrono::seconds retry_after);

}  // namespace glimmet::server
