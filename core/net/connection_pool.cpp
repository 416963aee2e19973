#include "core/net/connection_pool.hpp"

#include <openssl/ssl.h>
#include <sys/socket.h>

#include <algorithm>

namespace glimmet::net::detail {

Connection::~Connection() {
  // Closed on purpose, not cut off: OpenSSL would otherwise mark its session
  // as not to be resumed.
  if (tls_) SSL_set_shutdown(tls_->native_handle(), SSL_SENT_SHUTDOWN | SSL_RECEIVED_SHUTDOWN);
}

void Connection::close() {
  boost::system::error_code ec;
  socket().close(ec);
}

bool Connection::usable() {
  auto& s = socket();
  if (!s.is_open()) return false;
  // An idle connection has nothing to read: a byte means the peer closed it
  // (end of stream, a TLS alert) or sent something unasked; either way it
  // cannot carry a request.
  char byte;
  const auto n = ::recv(s.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

asio::execution_context::id IdleConnections::id;

IdleConnections::IdleConnections(asio::execution_context& context)
    : asio::execution_context::service(context) {}

std::unique_ptr<Connection> IdleConnections::take(const PoolKey& key) {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  prune(now);
  const auto it = idle_.find(key);
  if (it == idle_.end()) return nullptr;
  auto& list = it->second;
  // The most recently used first: it is the likeliest to be still open.
  while (!list.empty()) {
    auto entry = std::move(list.back());
    list.pop_back();
    if (entry.until > now && entry.connection->usable()) return std::move(entry.connection);
    entry.connection->close();
  }
  return nullptr;
}

void IdleConnections::keep(const PoolKey& key, std::unique_ptr<Connection> connection,
                           Clock::time_point until, std::size_t max_idle, bool reap) {
  std::lock_guard lock(mutex_);
  prune(Clock::now());
  if (shut_down_ || max_idle == 0) {
    connection->close();
    return;
  }
  const auto executor = connection->socket().get_executor();
  auto& list = idle_[key];
  if (list.size() >= max_idle) {
    list.front().connection->close();
    list.erase(list.begin());
  }
  list.push_back({std::move(connection), until});
  if (reap) arm_reaper(executor);
}

std::size_t IdleConnections::idle(const PoolKey& key) const {
  std::lock_guard lock(mutex_);
  const auto it = idle_.find(key);
  return it == idle_.end() ? 0 : it->second.size();
}

void IdleConnections::prune(Clock::time_point now) {
  for (auto it = idle_.begin(); it != idle_.end();) {
    auto& list = it->second;
    std::erase_if(list, [&](Idle& entry) {
      if (entry.until > now) return false;
      entry.connection->close();
      return true;
    });
    it = list.empty() ? idle_.erase(it) : std::next(it);
  }
}

void IdleConnections::arm_reaper(const asio::any_io_executor& executor) {
  if (reaper_armed_) return;
  auto soonest = Clock::time_point::max();
  for (const auto& [key, list] : idle_)
    for (const auto& entry : list) soonest = std::min(soonest, entry.until);
  if (soonest == Clock::time_point::max()) return;
  if (!reaper_) reaper_.emplace(executor);
  reaper_armed_ = true;
  reaper_->expires_at(soonest);
  reaper_->async_wait([this](boost::system::error_code ec) {
    std::lock_guard lock(mutex_);
    reaper_armed_ = false;
    if (ec || shut_down_) return;
    prune(Clock::now());
    if (!idle_.empty() && reaper_) {
      // Any executor of this context will do for the next round.
      arm_reaper(reaper_->get_executor());
    }
  });
}

void IdleConnections::shutdown() {
  std::lock_guard lock(mutex_);
  shut_down_ = true;
  for (auto& [key, list] : idle_)
    for (auto& entry : list) entry.connection->close();
  idle_.clear();
  reaper_.reset();
}

}  // namespace glimmet::net::detail
