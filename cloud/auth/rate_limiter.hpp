#pragma once
// Counts attempts per key (an account, a client address) in a sliding
// window, in the database: every instance sharing it counts the same
// attempts, and a restart forgives nothing. A key over its limit is refused
// until old attempts age out. Each call runs in the caller's transaction.

#include <chrono>
#include <cstdint>
#include <string>

#include "cloud/storage/storage.hpp"

namespace glimmet::cloud::auth {

class RateLimiter {
 public:
  // `kind` keeps one limiter's keys apart from another's.
  RateLimiter(std::string kind, std::size_t limit, std::chrono::seconds window)
      : kind_(std::move(kind)), limit_(limit), window_(window) {}

  net::awaitable<bool> blocked(storage::Session& db, std::string key) const;
  net::awaitable<void> record(storage::Session& db, std::string key) const;
  net::awaitable<void> clear(storage::Session& db, std::string key) const;

 private:
  std::string kind_;
  std::size_t limit_;
  std::chrono::seconds window_;
};

}  // namespace glimmet::cloud::auth
