#include "server/frame/body_budget.hpp"

#include <boost/asio/post.hpp>

namespace glimmet::server {

BodyBudget::BodyBudget(std::size_t capacity, std::chrono::milliseconds wait)
    : capacity_(capacity), large_share_(capacity - capacity / 8), wait_(wait) {}

std::size_t BodyBudget::in_use() const {
  std::lock_guard lock(mutex_);
  return used_;
}

bool BodyBudget::take_locked(std::size_t bytes) {
  const std::size_t limit = bytes > kLargeGrow ? large_share_ : capacity_;
  if (used_ + bytes > limit) return false;
  used_ += bytes;
  return true;
}

bool BodyBudget::could_ever_fit(std::size_t bytes) const {
  return bytes <= (bytes > kLargeGrow ? large_share_ : capacity_);
}

void BodyBudget::give_back(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  used_ -= bytes;
  // Waiters in arrival order, each granted as soon as it fits; a large one
  // that does not fit yet does not hold back smaller ones behind it.
  for (auto it = waiters_.begin(); it != waiters_.end();) {
    auto& waiter = **it;
    if (!take_locked(waiter.bytes)) {
      ++it;
      continue;
    }
    waiter.granted = true;
    // Woken on its own executor; a timer that has just fired finds the grant.
    net::asio::post(waiter.timer->get_executor(), [timer = waiter.timer] { timer->cancel(); });
    it = waiters_.erase(it);
  }
}

BodyBudget::Reservation::Reservation(Reservation&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

BodyBudget::Reservation& BodyBudget::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    release();
    budget_ = std::exchange(other.budget_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void BodyBudget::Reservation::release() {
  if (budget_ && bytes_ > 0) budget_->give_back(bytes_);
  bytes_ = 0;
}

bool BodyBudget::Reservation::try_grow_to(std::size_t total) {
  if (total <= bytes_) return true;
  if (!budget_) return false;
  std::lock_guard lock(budget_->mutex_);
  if (!budget_->take_locked(total - bytes_)) return false;
  bytes_ = total;
  return true;
}

net::awaitable<bool> BodyBudget::Reservation::grow_to(std::size_t total) {
  if (try_grow_to(total)) co_return true;
  if (!budget_) co_return false;
  const std::size_t more = total - bytes_;
  if (!budget_->could_ever_fit(more)) co_return false;

  auto waiter = std::make_shared<Waiter>();
  waiter->bytes = more;
  waiter->timer =
      std::make_shared<net::asio::steady_timer>(co_await net::asio::this_coro::executor);
  waiter->timer->expires_after(budget_->wait_);
  {
    std::lock_guard lock(budget_->mutex_);
    if (budget_->take_locked(more)) {
      bytes_ = total;
      co_return true;
    }
    budget_->waiters_.push_back(waiter);
  }
  boost::system::error_code ec;
  co_await waiter->timer->async_wait(net::asio::redirect_error(net::asio::use_awaitable, ec));
  std::lock_guard lock(budget_->mutex_);
  if (waiter->granted) {
    bytes_ = total;
    co_return true;
  }
  budget_->waiters_.remove(waiter);
  co_return false;
}

}  // namespace glimmet::server
