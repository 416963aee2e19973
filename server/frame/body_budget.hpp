#pragma once
// One budget for the request bodies the service holds at a time, across all
// connections. A body is counted from its declared length before a byte of
// it is read (chunked bodies as they grow), and again for the parsed form of
// a large JSON body; the reservation is returned when the request is done.
// A request that finds no room waits for it, for a while, and is then
// refused, so strangers can never make the service hold more than the budget.

#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>

#include "core/net/asio.hpp"

namespace glimmet::server {

class BodyBudget {
 public:
  // Grows larger than this may use only the budget's large share, so that
  // large uploads can never keep small requests (sign-ins, chats) out.
  static constexpr std::size_t kLargeGrow = 1u << 20;

  BodyBudget(std::size_t capacity, std::chrono::milliseconds wait);
  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  class Reservation {
   public:
    Reservation() = default;
    explicit Reservation(BodyBudget& budget) : budget_(&budget) {}
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&& other) noexcept;
    ~Reservation() { release(); }

    std::size_t bytes() const { return bytes_; }
    // Grows the reservation to at least `total` bytes, waiting for room up to
    // the budget's wait; false when there was none in time.
    net::awaitable<bool> grow_to(std::size_t total);
    // The same without waiting.
    bool try_grow_to(std::size_t total);
    bool fits_ever(std::size_t more) const { return budget_ && budget_->fits_ever(more); }
    void release();

   private:
    BodyBudget* budget_ = nullptr;
    std::size_t bytes_ = 0;
  };

  Reservation reservation() { return Reservation(*this); }
  std::size_t capacity() const { return capacity_; }
  // Whether a grow of `bytes` could ever be granted.
  bool fits_ever(std::size_t bytes) const { return could_ever_fit(bytes); }
  std::size_t in_use() const;

 private:
  struct Waiter {
    std::size_t bytes;
    std::shared_ptr<net::asio::steady_timer> timer;
    bool granted = false;
  };

  // Under the lock: takes `bytes` when they fit.
  bool take_locked(std::size_t bytes);
  bool could_ever_fit(std::size_t bytes) const;
  void give_back(std::size_t bytes);

  const std::size_t capacity_;
  const std::size_t large_share_;
  const std::chrono::milliseconds wait_;
  mutable std::mutex mutex_;
  std::size_t used_ = 0;
  std::list<std::shared_ptr<Waiter>> waiters_;
};

}  // namespace glimmet::server
