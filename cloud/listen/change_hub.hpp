#pragma once
// The feed of committed changes that live queries wait on. Every commit has a
// version one higher than the last; a listener asks "has anything of mine
// changed since version v?" and, when not, waits until something does or its
// poll times out. One poll may wait on many targets at once: it wakes when
// any of them changes. Recent versions are kept in memory so a client
// resuming after a dropped connection learns whether it missed anything; from
// further back (or after a restart) the answer is "assume so" and it gets a
// fresh copy.
//
// Commits may be published out of order or more than once (another instance
// announces its commits later than this one's own): a version already known
// is ignored, and a version missing from the history counts as "may have
// changed" until it arrives.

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

// A document path, a collection path, or a collection's field value (see
// watch_keys.hpp).
using WatchKey = std::string;

class ChangeHub : public std::enable_shared_from_this<ChangeHub> {
 public:
  // `history`: how many commits to remember; `key_budget`: how many keys in
  // all (a large batch counts for its size).
  explicit ChangeHub(std::int64_t current_version, std::size_t history = 65536,
                     std::size_t key_budget = 1 << 20);

  // Called after each commit; `keys` holds every key the commit touched.
  void publish(std::int64_t version, std::vector<WatchKey> keys);
  // Something changed that the history cannot name (a gap in another
  // instance's announcements): every waiter wakes and every older version
  // reads as changed.
  void publish_unknown(std::int64_t version);

  std::int64_t latest() const;
  // True when `key` may have changed after `since` (unknown counts as yes).
  bool changed_since(const WatchKey& key, std::int64_t since) const;

  struct Watch {
    WatchKey key;
    std::int64_t since = 0;
  };
  // Resumes with true once any watched key changes after its version, false
  // at the timeout.
  net::awaitable<bool> wait(std::vector<Watch> watches, std::chrono::milliseconds timeout);

  // Polls waiting now.
  std::size_t waiting() const;

 private:
  struct Waiter {
    std::mutex mutex;
    std::function<void(bool)> complete;  // empty once completed
    void fire(bool changed);
  };
  struct Entry {
    std::int64_t version;
    std::vector<WatchKey> keys;
    bool everything = false;
  };
  class Registration;

  bool changed_since_locked(const WatchKey& key, std::int64_t since) const;
  // Inserts in version order; false when the version is already known.
  bool remember_locked(Entry entry);

  mutable std::mutex mutex_;
  std::int64_t latest_;
  // Versions before this one are beyond the history.
  std::int64_t horizon_;
  std::size_t history_limit_;
  std::size_t key_budget_;
  std::size_t keys_held_ = 0;
  std::deque<Entry> history_;  // by version
  std::multimap<WatchKey, std::pair<std::shared_ptr<Waiter>, std::int64_t>> waiters_;
  std::size_t polls_ = 0;
};

}  // namespace glimmet::cloud::listen
