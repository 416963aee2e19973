#pragma once
// What holds sign-ins back: failed sign-ins slow their client address down
// (FailureBackoff's rule), and guest accounts are limited per address and
// in all. On one machine the counts live in this instance's memory; when
// several instances share a database they live in it, so that every instance
// counts the same attempts.

#include <chrono>
#include <memory>
#include <string>

#include "cloud/auth/failure_backoff.hpp"
#include "cloud/storage/storage.hpp"

namespace glimmet::cloud::auth {

struct SignInLimitSettings {
  BackoffSettings failed_sign_ins;  // per client address
  // Guest accounts per minute from one client address, and from everyone
  // together (0: no limit).
  std::size_t guests_per_address_per_minute = 20;
  std::size_t guests_per_minute = 600;
};

class SignInLimits {
 public:
  virtual ~SignInLimits() = default;
  // The address must wait before its next sign-in.
  virtual net::awaitable<bool> must_wait(std::string address) = 0;
  virtual net::awaitable<void> failed(std::string address, std::string account) = 0;
  virtual net::awaitable<void> succeeded(std::string address) = 0;
  // The addresses that failed on `account` are free again (its owner proved
  // ownership).
  virtual net::awaitable<void> forgive(std::string account) = 0;
  // Takes one guest account for `address`; false when over a limit.
  virtual net::awaitable<bool> admit_guest(std::string address) = 0;
};

std::unique_ptr<SignInLimits> memory_sign_in_limits(SignInLimitSettings settings);
std::unique_ptr<SignInLimits> shared_sign_in_limits(storage::Storage& storage,
                                                    SignInLimitSettings settings);

}  // namespace glimmet::cloud::auth
