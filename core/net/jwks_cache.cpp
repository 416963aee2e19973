/*
 * Keeps one key set for concurrent callers and refreshes it in the coroutine of a caller that
 * finds it expired or lacking a key. keys_for decides under mutex_, claims the fetch by setting
 * fetching_, and releases the lock before fetch waits on the network. fetch swaps in a new
 * immutable set, so a caller holding the old one can go on using it.
 */
#include "core/net/jwks_cache.hpp"

#include <spdlog/spdlog.h>

#include <charconv>
#include <nlohmann/json.hpp>

namespace glimmet::net {

JwksCache::JwksCache(HttpClient& client, std::string url, JwksCacheOptions options)
    : client_(client), url_(std::move(url)), options_(options) {}

std::optional<std::chrono::seconds> JwksCache::max_age(std::string_view cache_control) {
  constexpr std::string_view kKey = "max-age=";
  const auto at = cache_control.find(kKey);
  if (at == std::string_view::npos) return std::nullopt;
  // "s-maxage=" must not be read as "max-age=".
  if (at > 0 && cache_control[at - 1] != ' ' && cache_control[at - 1] != ',') return std::nullopt;
  // "public, max-age=300" gives 300 s. Parsing stops at the first non-digit; no digits or an
  // overflowing number gives nullopt, and values above 604800 are cut to that, seven days.
  const auto digits = cache_control.substr(at + kKey.size());
  long long seconds = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (ec != std::errc{} || end == digits.data() || seconds < 0) return std::nullopt;
  return std::chrono::seconds(std::min<long long>(seconds, 7 * 24 * 3600));
}

// Call with mutex_ held. The retry interval applies to expired and missing sets as well as to
// unknown kids, and an empty kid does not count as unknown.
bool JwksCache::needs_fetch(std::string_view kid, Clock::time_point now) const {
  if (fetching_) return false;
  const bool may_retry = !attempted_ || now - last_attempt_ >= options_.min_refetch_interval;
  if (!keys_) return may_retry;
  if (now >= expires_) return may_retry;
  return !kid.empty() && keys_->find(kid) == nullptr && may_retry;
}

awaitable<std::shared_ptr<const core::JwkSet>> JwksCache::keys_for(std::string_view kid) {
  bool fetch_now = false;
  {
    std::lock_guard lock(mutex_);
    const auto now = Clock::now();
    if (needs_fetch(kid, now)) {
      // Set before the lock is released, so a second caller finds fetching_ true and does not
      // start its own fetch.
      fetching_ = true;
      attempted_ = true;
      last_attempt_ = now;
      fetch_now = true;
    }
  }
  if (fetch_now) {
    co_await fetch();
  } else if (fetch_in_progress_for(kid)) {
    // Another request is fetching the keys this one needs: wait for it rather
    // than fail a valid token. Only happens at start and on key rotation.
    asio::steady_timer pause(co_await asio::this_coro::executor);
    const auto give_up = Clock::now() + options_.fetch_timeout + std::chrono::seconds(1);
    // With the default 10 s fetch timeout this gives up after 11 s and returns whatever keys_
    // holds, possibly null. The timer suspends the coroutine and leaves the thread free.
    while (Clock::now() < give_up && fetch_in_progress_for(kid)) {
      pause.expires_after(std::chrono::milliseconds(10));
      boost::system::error_code ec;
      co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
  }
  std::lock_guard lock(mutex_);
  co_return keys_;
}

// Takes mutex_ itself, so it must not be called with the lock held. An expired set that has kid
// gives false: such callers get the old keys at once.
bool JwksCache::fetch_in_progress_for(std::string_view kid) const {
  std::lock_guard lock(mutex_);
  return fetching_ && (!keys_ || (!kid.empty() && keys_->find(kid) == nullptr));
}

awaitable<void> JwksCache::fetch() {
  HttpRequest request;
  request.url = url_;
  request.timeout = options_.fetch_timeout;
  request.max_response_bytes = 1u << 20;
  request.headers.emplace_back("Accept", "application/json");
  auto response = co_await client_.send(std::move(request));

  std::shared_ptr<const core::JwkSet> fresh;
  auto lifetime = options_.default_max_age;
  if (!response) {
    spdlog::warn("Signing keys could not be fetched from {}: {}", url_, response.error().message);
  } else if (!response->success()) {
    spdlog::warn("Signing keys could not be fetched from {}: status {}", url_, response->status);
  } else {
    auto document = nlohmann::json::parse(response->body, nullptr, false);
    auto parsed = document.is_discarded() ? std::nullopt : core::JwkSet::parse(document);
    if (!parsed) {
      spdlog::warn("Signing keys from {} are not a usable key set", url_);
    } else {
      fresh = std::make_shared<const core::JwkSet>(std::move(*parsed));
      if (auto age = max_age(response->header("Cache-Control"))) lifetime = *age;
    }
  }

  std::lock_guard lock(mutex_);
  // Cleared after a failed answer too, or needs_fetch would refuse every later fetch.
  fetching_ = false;
  // On failure the previous keys stay in use; they are better than none.
  if (fresh) {
    keys_ = std::move(fresh);
    expires_ = Clock::now() + lifetime;
  }
}

}  // namespace glimmet::net
