#pragma once
// Open connections of the HTTP(S) client, and the idle ones it keeps per host
// for the next request. Idle connections belong to the execution context
// whose threads use them (an Asio service of that context), so none outlives
// the event loop it was opened on.

#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/net/asio.hpp"

namespace glimmet::net::detail {

using Clock = std::chrono::steady_clock;
using TlsStream = asio::ssl::stream<tcp::socket>;

// One connection to a host: plain TCP, or TLS over TCP.
class Connection {
 public:
  Connection(const asio::any_io_executor& executor, std::string origin)
      : origin_(std::move(origin)), plain_(tcp::socket(executor)) {}
  Connection(const asio::any_io_executor& executor, asio::ssl::context& tls, std::string origin)
      : origin_(std::move(origin)), tls_(std::make_unique<TlsStream>(tcp::socket(executor), tls)) {}

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // "https://host:port": the TLS session it makes is kept under this name.
  const std::string& origin() const { return origin_; }
  tcp::socket& socket() { return tls_ ? tls_->next_layer() : *plain_; }
  TlsStream* tls() { return tls_.get(); }
  // Ends every operation on it at once (they complete with an error).
  void close();
  // False when the peer has closed it, or has sent bytes nobody asked for.
  bool usable();

  // Calls `f` with the stream to read and write: the TLS stream or the socket.
  template <class F>
  decltype(auto) visit(F&& f) {
    if (tls_) return f(*tls_);
    return f(*plain_);
  }

 private:
  std::string origin_;
  std::optional<tcp::socket> plain_;
  std::unique_ptr<TlsStream> tls_;
};

// Which connections may serve a request: the same client (trust settings)
// and the same scheme, host and port.
struct PoolKey {
  std::uint64_t client = 0;
  std::string origin;  // "https://host:port"
  auto operator<=>(const PoolKey&) const = default;
};

struct PoolLimits {
  std::size_t max_idle_per_host = 256;
  std::chrono::milliseconds idle_timeout{30'000};
};

// The idle connections of one execution context.
class IdleConnections : public asio::execution_context::service {
 public:
  static asio::execution_context::id id;
  explicit IdleConnections(asio::execution_context& context);

  // The most recently used connection still open, or null.
  std::unique_ptr<Connection> take(const PoolKey& key);
  // Keeps `connection` until `until` (the sooner of the idle time-out and the
  // peer's own), dropping the longest idle one when the host has its fill.
  // With `reap`, a timer closes it when its time is up even if no request
  // comes meanwhile; that timer keeps the event loop busy, so only loops that
  // run for good (a server's) ask for it. Otherwise it goes at the next use.
  void keep(const PoolKey& key, std::unique_ptr<Connection> connection, Clock::time_point until,
            std::size_t max_idle, bool reap);
  // Idle connections kept for `key` now.
  std::size_t idle(const PoolKey& key) const;

 private:
  struct Idle {
    std::unique_ptr<Connection> connection;
    Clock::time_point until;
  };
  void shutdown() override;
  void prune(Clock::time_point now);                       // with mutex_ held
  void arm_reaper(const asio::any_io_executor& executor);  // with mutex_ held

  mutable std::mutex mutex_;
  std::map<PoolKey, std::vector<Idle>> idle_;  // oldest first
  // Closes connections whose time is up, even when no request comes.
  std::optional<asio::steady_timer> reaper_;
  bool reaper_armed_ = false;
  bool shut_down_ = false;
};

}  // namespace glimmet::net::detail
