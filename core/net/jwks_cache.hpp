#pragma once
// The signing keys of an identity provider, fetched from its published key set
// and kept for as long as the key endpoint's Cache-Control allows. A token that
// names a key we do not hold triggers a refetch (the provider may have rotated),
// at most once per refetch interval so that forged kids cannot hammer the endpoint.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "core/jwk.hpp"
#include "core/net/http_client.hpp"

namespace glimmet::net {

struct JwksCacheOptions {
  std::chrono::seconds default_max_age{3600};  // when the endpoint sends no max-age
  std::chrono::seconds min_refetch_interval{
      30};  // between fetches caused by unknown kids or failures
  std::chrono::milliseconds fetch_timeout{10'000};
};

class JwksCache {
 public:
  using Clock = std::chrono::steady_clock;

  JwksCache(HttpClient& client, std::string url, JwksCacheOptions options = {});

  // The current key set, refreshed first when it has expired or lacks `kid`.
  // Null only when no key set could ever be fetched.
  awaitable<std::shared_ptr<const core::JwkSet>> keys_for(std::string_view kid);

  // Parses "max-age=N" out of a Cache-Control value.
  static std::optional<std::chrono::seconds> max_age(std::string_view cache_control);

 private:
  bool needs_fetch(std::string_view kid, Clock::time_point now) const;
  awaitable<void> fetch();
  bool fetch_in_progress_for(std::string_view kid) const;

  HttpClient& client_;
  const std::string url_;
  const JwksCacheOptions options_;

  mutable std::mutex mutex_;
  std::shared_ptr<const core::JwkSet> keys_;
  Clock::time_point expires_{};
  Clock::time_point last_attempt_{};
  bool attempted_ = false;
  bool fetching_ = false;
};

}  // namespace glimmet::net
