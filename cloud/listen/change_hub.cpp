/*
 * Wakes coroutines waiting for a key to change and remembers recent versions for those that ask
 * late. publish records a version and collects the matching waiters under mutex_, then fires them
 * after releasing it. wait checks the history and registers under the same mutex, so a publish is
 * either seen in the history or wakes the waiter. A commit and the timer may both fire a waiter,
 * but only the first has an effect.
 */
#include "cloud/listen/change_hub.hpp"

#include <algorithm>

namespace glimmet::cloud::listen {

namespace asio = net::asio;

// Removes a waiter from the hub when the waiting coroutine ends, however it
// ends (answered, timed out, or destroyed with its server).
class ChangeHub::Registration {
 public:
  Registration(std::shared_ptr<ChangeHub> hub, WatchKey key, std::shared_ptr<Waiter> waiter)
      : hub_(std::move(hub)), key_(std::move(key)), waiter_(std::move(waiter)) {}
  ~Registration() {
    std::lock_guard lock(hub_->mutex_);
    // Several waits can share a key, so the entry is found by waiter pointer; erasing by key would
    // drop the others too.
    auto [begin, end] = hub_->waiters_.equal_range(key_);
    for (auto it = begin; it != end; ++it)
      if (it->second == waiter_) {
        hub_->waiters_.erase(it);
        break;
      }
  }
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  std::shared_ptr<ChangeHub> hub_;
  WatchKey key_;
  std::shared_ptr<Waiter> waiter_;
};

void ChangeHub::Waiter::fire(bool changed) {
  std::function<void(bool)> once;
  {
    std::lock_guard lock(mutex);
    // The swap leaves complete empty, so a second fire does nothing. The callback runs after the
    // lock is released.
    once.swap(complete);
  }
  if (once) once(changed);
}

ChangeHub::ChangeHub(std::int64_t current_version, std::size_t history)
    : latest_(current_version), history_limit_(history) {}

void ChangeHub::publish(std::int64_t version, std::vector<WatchKey> keys) {
  std::vector<std::shared_ptr<Waiter>> woken;
  {
    std::lock_guard lock(mutex_);
    for (const auto& key : keys) {
      auto [begin, end] = waiters_.equal_range(key);
      for (auto it = begin; it != end; ++it) woken.push_back(it->second);
    }
    latest_ = std::max(latest_, version);
    // keys is moved from here, so the loop that reads it has to come first.
    history_.emplace_back(version, std::move(keys));
    if (history_.size() > history_limit_) history_.pop_front();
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
  // The history must reach back to since + 1 to give an answer. If it starts at version 7, since =
  // 6 can be checked, but since = 5 may have missed version 6 and counts as changed.
  if (history_.empty() || history_.front().first > since + 1) return true;
  for (auto it = history_.rbegin(); it != history_.rend() && it->first > since; ++it)
    if (std::find(it->second.begin(), it->second.end(), key) != it->second.end()) return true;
  return false;
}

std::size_t ChangeHub::waiting() const {
  std::lock_guard lock(mutex_);
  return waiters_.size();
}

net::awaitable<bool> ChangeHub::wait(WatchKey key_in, std::int64_t since_in,
                                     std::chrono::milliseconds timeout) {
  // The lambda below refers to locals, not parameters (GCC 12 would bind the
  // ramp's copies, gone once the coroutine first suspends).
  const auto key = std::move(key_in);
  const auto since = since_in;
  auto executor = co_await asio::this_coro::executor;
  auto waiter = std::make_shared<Waiter>();
  asio::steady_timer timer(executor, timeout);
  std::unique_ptr<Registration> registration;

  const bool changed = co_await asio::async_initiate<const asio::use_awaitable_t<>&, void(bool)>(
      [&](auto handler) {
        // Whoever comes first (a commit or the timer) completes the wait;
        // the handler always resumes on the coroutine's own executor.
        auto shared = std::make_shared<decltype(handler)>(std::move(handler));
        // std::function needs a copyable target and the handler may be move-only, hence the shared
        // pointer. complete is set before the waiter is registered, as a publish may fire it
        // immediately afterwards.
        waiter->complete = [shared](bool value) {
          auto resume = std::move(*shared);
          auto target = asio::get_associated_executor(resume);
          // Posting keeps the coroutine from resuming inside publish, on the committing thread's
          // stack.
          asio::post(target, [resume = std::move(resume), value]() mutable { resume(value); });
        };
        bool already = false;
        {
          std::lock_guard lock(mutex_);
          already = changed_since_locked(key, since);
          if (!already) {
            waiters_.emplace(key, waiter);
            registration = std::make_unique<Registration>(shared_from_this(), key, waiter);
          }
        }
        if (already) {
          waiter->fire(true);
          return;
        }
        // A cancelled timer reports an error and is ignored; only a real expiry answers false.
        timer.async_wait([waiter](const boost::system::error_code& error) {
          if (!error) waiter->fire(false);
        });
      },
      asio::use_awaitable);
  timer.cancel();
  co_return changed;
}

}  // namespace glimmet::cloud::listen
