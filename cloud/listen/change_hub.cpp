/*
 * Wakes waiting polls when a commit touches a key they watch. Each announced version goes with its
 * keys into a bounded history sorted by version, and wait consults that history before it
 * suspends, so a change made between two polls is still noticed. Where the history cannot tell,
 * the answer is "changed", which costs a needless reread instead of a missed change. mutex_ guards
 * the history and the waiters; callbacks run after it is released.
 */
#include "cloud/listen/change_hub.hpp"

#include <algorithm>

namespace glimmet::cloud::listen {

namespace asio = net::asio;

// Removes a waiter from the hub when the waiting coroutine ends, however it
// ends (answered, timed out, or destroyed with its server).
class ChangeHub::Registration {
 public:
  Registration(std::shared_ptr<ChangeHub> hub, std::vector<WatchKey> keys,
               std::shared_ptr<Waiter> waiter)
      : hub_(std::move(hub)), keys_(std::move(keys)), waiter_(std::move(waiter)) {}
  // Takes mutex_ itself, so a Registration must not be destroyed by code that holds it. One entry
  // is erased per key: a key watched twice has two entries and is visited twice. The break is
  // needed because erase invalidates the iterator.
  ~Registration() {
    std::lock_guard lock(hub_->mutex_);
    for (const auto& key : keys_) {
      auto [begin, end] = hub_->waiters_.equal_range(key);
      for (auto it = begin; it != end; ++it)
        if (it->second.first == waiter_) {
          hub_->waiters_.erase(it);
          break;
        }
    }
    --hub_->polls_;
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  std::shared_ptr<ChangeHub> hub_;
  std::vector<WatchKey> keys_;
  std::shared_ptr<Waiter> waiter_;
};

void ChangeHub::Waiter::fire(bool changed) {
  std::function<void(bool)> once;
  {
    std::lock_guard lock(mutex);
    // Only the first caller swaps out a callable; later ones get an empty function and do nothing.
    // This settles the race between commit and timer, and covers a waiter that publish collected
    // under two keys.
    once.swap(complete);
  }
  if (once) once(changed);
}

ChangeHub::ChangeHub(std::int64_t current_version, std::size_t history, std::size_t key_budget)
    : latest_(current_version),
      horizon_(current_version),
      history_limit_(std::max<std::size_t>(history, 1)),
      key_budget_(key_budget) {}

// The caller holds mutex_. False means that nothing was added.
bool ChangeHub::remember_locked(Entry entry) {
  if (entry.version <= horizon_) return false;
  auto at = std::lower_bound(history_.begin(), history_.end(), entry.version,
                             [](const Entry& e, std::int64_t v) { return e.version < v; });
  if (at != history_.end() && at->version == entry.version) return false;
  keys_held_ += entry.keys.size();
  history_.insert(at, std::move(entry));
  latest_ = std::max(latest_, history_.back().version);
  // With a limit of 2 and versions 5 and 6 held, adding 7 drops 5 and sets horizon_ to 5: a since
  // of 5 can still be answered from 6 and 7, a since of 4 cannot. The last remaining entry stays
  // even when its keys alone exceed the budget.
  while (history_.size() > 1 && (history_.size() > history_limit_ || keys_held_ > key_budget_)) {
    horizon_ = history_.front().version;
    keys_held_ -= history_.front().keys.size();
    history_.pop_front();
  }
  return true;
}

void ChangeHub::publish(std::int64_t version, std::vector<WatchKey> keys) {
  std::vector<std::shared_ptr<Waiter>> woken;
  {
    std::lock_guard lock(mutex_);
    for (const auto& key : keys) {
      auto [begin, end] = waiters_.equal_range(key);
      for (auto it = begin; it != end; ++it)
        if (it->second.second < version) woken.push_back(it->second.first);
    }
    if (!remember_locked({version, std::move(keys)})) woken.clear();
  }
  for (const auto& waiter : woken) waiter->fire(true);
}

void ChangeHub::publish_unknown(std::int64_t version) {
  std::vector<std::shared_ptr<Waiter>> woken;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [key, waiter] : waiters_)
      if (waiter.second < version) woken.push_back(waiter.first);
    // The set flag makes this version count as a change to every key, without adding to
    // keys_held_.
    remember_locked({version, {}, true});
  }
  for (const auto& waiter : woken) waiter->fire(true);
}

std::int64_t ChangeHub::latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

bool ChangeHub::changed_since(const WatchKey& key, std::int64_t since) const {
  std::lock_guard lock(mutex_);
  return changed_since_locked(key, since);
}

bool ChangeHub::changed_since_locked(const WatchKey& key, std::int64_t since) const {
  if (since > latest_) return true;  // a version we never issued: resynchronise
  if (since == latest_) return false;
  if (since < horizon_) return true;  // beyond the history
  std::int64_t seen = 0;
  // Versions are counted to spot gaps: with latest_ at 9 and since at 6, three are due. If 7 and 9
  // are held but 8 is not, seen is 2 and the answer is true.
  for (auto it = history_.rbegin(); it != history_.rend() && it->version > since; ++it) {
    if (it->everything) return true;
    if (std::find(it->keys.begin(), it->keys.end(), key) != it->keys.end()) return true;
    ++seen;
  }
  // A version not announced yet may have touched anything.
  return seen != latest_ - since;
}

std::size_t ChangeHub::waiting() const {
  std::lock_guard lock(mutex_);
  return polls_;
}

net::awaitable<bool> ChangeHub::wait(std::vector<Watch> watches_in,
                                     std::chrono::milliseconds timeout) {
  // The lambda below refers to locals, not parameters (GCC 12 would bind the
  // ramp's copies, gone once the coroutine first suspends).
  const auto watches = std::move(watches_in);
  auto executor = co_await asio::this_coro::executor;
  auto waiter = std::make_shared<Waiter>();
  asio::steady_timer timer(executor, timeout);
  std::unique_ptr<Registration> registration;

  const bool changed = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(
      [&](auto handler) {
        // Whoever comes first (a commit or the timer) completes the wait;
        // the handler always resumes on the coroutine's own executor.
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        // std::function needs a copyable callable while the handler may be move-only, hence the
        // shared pointer. This must be set before the waiter is registered, as a commit on another
        // thread may fire it once the lock is released.
        waiter->complete = [shared](bool value) {
          auto resume = std::move(*shared);
          auto target = asio::get_associated_executor(resume);
          asio::post(target, [resume = std::move(resume), value]() mutable { resume(value); });
        };
        bool already = false;
        {
          // Check and registration share one lock; if it were released between them, a commit
          // could land there and wake nobody.
          std::lock_guard lock(mutex_);
          already = std::any_of(watches.begin(), watches.end(), [&](const Watch& w) {
            return changed_since_locked(w.key, w.since);
          });
          if (!already) {
            std::vector<WatchKey> keys;
            for (const auto& watch : watches) {
              waiters_.emplace(watch.key, std::make_pair(waiter, watch.since));
              keys.push_back(watch.key);
            }
            ++polls_;
            registration =
                std::make_unique<Registration>(shared_from_this(), std::move(keys), waiter);
          }
        }
        if (already) {
          waiter->fire(true);
          return;
        }
        // A cancelled timer reports an error and does not fire; one that expired just after a
        // commit finds the callback already taken.
        timer.async_wait([waiter](const boost::system::error_code& error) {
          if (!error) waiter->fire(false);
        });
      },
      asio::use_awaitable);
  timer.cancel();
  co_return changed;
}

}  // namespace glimmet::cloud::listen
