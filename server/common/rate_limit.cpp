#include "server/common/rate_limit.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/env.hpp"

namespace glimmet::server {
namespace {

constexpr std::size_t kForgetAbove = 10'000;  // keys held before full buckets are dropped

std::size_t per_minute(const char* name, std::size_t fallback) {
  const auto text = core::env_trimmed(name);
  if (!text) return fallback;
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc{} || end != text->data() + text->size())
    throw std::invalid_argument(std::string(name) + " must be a whole number, not \"" + *text +
                                "\"");
  return value;
}

}  // namespace

AccountLimits AccountLimits::from_env() {
  AccountLimits limits;
  limits.chat = per_minute("RATE_LIMIT_CHAT_PER_MINUTE", limits.chat);
  limits.transcribe = per_minute("RATE_LIMIT_TRANSCRIBE_PER_MINUTE", limits.transcribe);
  limits.extract = per_minute("RATE_LIMIT_EXTRACT_PER_MINUTE", limits.extract);
  limits.feedback = per_minute("RATE_LIMIT_FEEDBACK_PER_MINUTE", limits.feedback);
  return limits;
}

std::optional<std::chrono::seconds> RateLimit::admit(const std::string& key,
                                                     Clock::time_point now) {
  if (per_minute_ == 0) return std::nullopt;
  const double capacity = static_cast<double>(per_minute_);
  const double per_second = capacity / 60.0;
  std::lock_guard lock(mutex_);
  if (buckets_.size() > kForgetAbove) forget_full_buckets(now);
  auto [it, fresh] = buckets_.try_emplace(key, Bucket{capacity, now});
  auto& bucket = it->second;
  if (!fresh) {
    const std::chrono::duration<double> elapsed = now - bucket.at;
    bucket.tokens = std::min(capacity, bucket.tokens + elapsed.count() * per_second);
    bucket.at = now;
  }
  if (bucket.tokens >= 1.0) {
    bucket.tokens -= 1.0;
    return std::nullopt;
  }
  const auto wait = std::ceil((1.0 - bucket.tokens) / per_second);
  return std::chrono::seconds(std::max<long>(1, static_cast<long>(wait)));
}

void RateLimit::forget_full_buckets(Clock::time_point now) {
  const double capacity = static_cast<double>(per_minute_);
  const double per_second = capacity / 60.0;
  std::erase_if(buckets_, [&](const auto& entry) {
    const std::chrono::duration<double> elapsed = now - entry.second.at;
    return entry.second.tokens + elapsed.count() * per_second >= capacity;
  });
}

// No limit figure in the text: the UI reads provider failures by words and
// numbers ("quota", "402"), and this is none of theirs.
RateLimitAnswer rate_limit_answer(std::string_view what, std::chrono::seconds retry_after) {
  return {"Too many " + std::string(what) + " from this account. Try again in " +
              std::to_string(retry_after.count()) +
              (retry_after.count() == 1 ? " second." : " seconds."),
          retry_after};
}

}  // namespace glimmet::server
