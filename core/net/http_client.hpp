#pragma once
// Asynchronous HTTP(S) client for outside services: one request per call, TLS
// with the system's CA store, host-name verification and SNI, a time-out that
// covers the whole exchange, and a cap on the answer's size.

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/net/asio.hpp"
#include "core/result.hpp"

namespace glimmet::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  Headers headers;
  std::string body;
  std::chrono::milliseconds timeout{30'000};
  std::size_t max_response_bytes = 16u << 20;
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

enum class HttpErrorKind { invalid_url, resolve, connect, tls, timeout, protocol, too_large };

struct HttpError {
  HttpErrorKind kind;
  std::string message;
};

struct HttpClientOptions {
  // Extra trust anchors (PEM file) on top of the system store, for private deployments.
  std::string extra_ca_file;
  std::string user_agent = "GlimmetDen/1.1.7";
};

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Never throws for network or peer failures; those come back as HttpError.
  awaitable<core::Result<HttpResponse, HttpError>> send(HttpRequest request);

 private:
  struct Tls;
  HttpClientOptions options_;
  std::unique_ptr<Tls> tls_;
};

}  // namespace glimmet::net
