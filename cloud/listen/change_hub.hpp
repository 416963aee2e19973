#pragma once
// The feed of committed changes that live queries wait on. Every commit has a
// version one higher than the last; a listener asks "has anything of mine
// changed since version v?" and, when not, waits until something does or its
// poll times out. Recent versions are kept in memory so a client resuming
// after a dropped connection learns whether it missed anything; from further
// back (or after a restart) the answer is "assume so" and it gets a fresh copy.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/net/asio.hpp"

namespace glimmet::cloud::listen {

// A document path, or a collection path for a query.
using WatchKey = std::string;

class ChangeHub : public std::enable_shared_from_this<ChangeHub> {
 public:
  explicit ChangeHub(std::int64_t current_version, std::size_t history = 65536);

  // Called by the writer right after each commit, in version order; `keys`
  // holds every written document's path and its collection's path.
  void publish(std::int64_t version, std::vector<WatchKey> keys);

  std::int64_t latest() const;
  // True when `key` may have changed after `since` (unknown counts as yes).
  bool changed_since(const WatchKey& key, std::int64_t since) const;

  // Resumes with true once `key` changes after `since`, false at the timeout.
  net::awaitable<bool> wait(WatchKey key, std::int64_t since, std::chrono::milliseconds timeout);

  std::size_t waiting() const;

 private:
  struct Waiter {
    std::mutex mutex;
    std::function<void(bool)> complete;  // empty once completed
    void fire(bool changed);
  };
  class Registration;

  bool changed_since_locked(const WatchKey& key, std::int64_t since) const;

  mutable std::mutex mutex_;
  std::int64_t latest_;
  std::size_t history_limit_;
  std::deque<std::pair<std::int64_t, std::vector<WatchKey>>> history_;
  std::multimap<WatchKey, std::shared_ptr<Waiter>> waiters_;
};

}  // namespace glimmet::cloud::listen
