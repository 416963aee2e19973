#pragma once
// Asynchronous HTTP(S) client for outside services: TLS with the system's CA
// store, host-name verification and SNI, a time-out that covers the whole
// exchange, and a cap on the answer's size. Connections are kept alive and
// reused per host (a bounded number of idle ones, closed after an idle
// time-out), and TLS sessions are resumed, so a relay seldom pays for a
// handshake. An answer can be read whole (send) or as it arrives (open).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/net/asio.hpp"
#include "core/result.hpp"

namespace glimmet::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Lets whoever started a request end it at once, from the executor the
// request runs on (a caller who went away): it then fails as cancelled.
class Cancellation {
 public:
  void cancel() {
    cancelled_ = true;
    if (auto stop = std::exchange(stop_, {})) stop();
  }
  bool cancelled() const { return cancelled_; }
  // For the client: what ends the request under way.
  void on_cancel(std::function<void()> stop) { stop_ = std::move(stop); }

 private:
  bool cancelled_ = false;
  std::function<void()> stop_;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::string body;
  std::chrono::milliseconds timeout{30'000};
  std::size_t max_response_bytes = 16u << 20;
  std::shared_ptr<Cancellation> cancellation;
};

struct HttpResponse {
  int status = 0;
  std::string reason;
  Headers headers;
  std::string body;

  // The first header of that name (case-insensitive), or "" when absent.
  std::string_view header(std::string_view name) const;
  bool success() const { return status >= 200 && status < 300; }
};

enum class HttpErrorKind {
  invalid_url,
  resolve,
  connect,
  tls,
  timeout,
  protocol,
  too_large,
  cancelled
};

struct HttpError {
  HttpErrorKind kind;
  std::string message;
};

struct HttpClientOptions {
  // Extra trust anchors (PEM file) on top of the system store, for private deployments.
  std::string extra_ca_file;
  std::string user_agent = "GlimmetDen/1.1.7";
  // Idle keep-alive connections kept per host, and how long one is kept.
  std::size_t max_idle_per_host = 256;
  std::chrono::milliseconds idle_timeout{30'000};
  // Close idle connections on time even when no request comes: a timer
  // that keeps the event loop busy, for loops that run for good.
  bool reap_idle = false;
};

// An answer read as it arrives: the head first, then the body piece by piece.
// Read to its end, its connection goes back to the pool; dropped before,
// the connection is closed (and the peer sees the caller go).
class HttpStream {
 public:
  struct State;
  explicit HttpStream(std::shared_ptr<State> state);
  ~HttpStream();
  HttpStream(const HttpStream&) = delete;
  HttpStream& operator=(const HttpStream&) = delete;

  int status() const;
  const std::string& reason() const;
  const Headers& headers() const;
  std::string_view header(std::string_view name) const;

  // The next piece of the body (valid until the next call); empty at its end.
  awaitable<core::Result<std::string_view, HttpError>> next();
  // Ends the exchange at once: a pending next() fails as cancelled. Call it
  // on the executor that reads the stream.
  void cancel();

 private:
  std::shared_ptr<State> state_;
};

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Never throws for network or peer failures; those come back as HttpError.
  awaitable<core::Result<HttpResponse, HttpError>> send(HttpRequest request);
  // The same, with the answer's body left to read as it arrives. The
  // request's time-out covers the stream to its end.
  awaitable<core::Result<std::unique_ptr<HttpStream>, HttpError>> open(HttpRequest request);

  // Idle connections kept now for the origin ("https://host:port") on the
  // event loop of `executor`; for tests and diagnostics.
  std::size_t idle_connections(const asio::any_io_executor& executor,
                               const std::string& origin) const;

 private:
  struct Tls;
  HttpClientOptions options_;
  std::uint64_t id_;
  std::shared_ptr<Tls> tls_;
};

}  // namespace glimmet::net
