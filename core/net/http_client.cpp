#include "core/net/http_client.hpp"

#include <strings.h>

#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>

#include "core/net/url.hpp"

namespace glimmet::net {
namespace ssl = boost::asio::ssl;
using core::Failure;
using core::Result;

namespace {

using Outcome = Result<HttpResponse, HttpError>;

HttpError failure_from(const boost::system::error_code& ec, HttpErrorKind kind) {
  if (ec == beast::error::timeout) return {HttpErrorKind::timeout, "request timed out"};
  if (ec == http::error::body_limit) return {HttpErrorKind::too_large, "response body too large"};
  return {kind, ec.message()};
}

// Takes the body out of `in`: a large upload is not copied.
http::request<http::string_body> build_request(HttpRequest& in, const Url& url,
                                               const std::string& user_agent) {
  http::request<http::string_body> req;
  req.method_string(in.method);
  req.target(url.target);
  req.version(11);
  req.set(http::field::host, url.host_header());
  req.set(http::field::user_agent, user_agent);
  req.set(http::field::connection, "close");
  for (const auto& [name, value] : in.headers) req.set(name, value);
  if (!in.body.empty() || in.method == "POST" || in.method == "PUT" || in.method == "PATCH") {
    req.body() = std::move(in.body);
    req.prepare_payload();
  }
  return req;
}

HttpResponse to_response(http::response<http::string_body>&& res) {
  HttpResponse out;
  out.status = static_cast<int>(res.result_int());
  out.reason = std::string(res.reason());
  for (const auto& field : res) out.headers.emplace_back(field.name_string(), field.value());
  out.body = std::move(res.body());
  return out;
}

// Writes the request and reads the answer on an already connected stream.
template <class Stream>
awaitable<Outcome> exchange(Stream& stream, const HttpRequest& in,
                            http::request<http::string_body>& req) {
  boost::system::error_code ec;
  co_await http::async_write(stream, req, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return Failure{failure_from(ec, HttpErrorKind::connect)};

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(in.max_response_bytes);
  parser.header_limit(64 * 1024);
  co_await http::async_read_header(stream, buffer, parser,
                                   asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return Failure{failure_from(ec, HttpErrorKind::protocol)};
  // Boost 1.74 does not hold a response's Content-Length to the body limit
  // (chunked and close-delimited bodies are held to it), so check it here.
  if (parser.content_length() && *parser.content_length() > in.max_response_bytes)
    co_return Failure{HttpError{HttpErrorKind::too_large, "response body too large"}};
  co_await http::async_read(stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return Failure{failure_from(ec, HttpErrorKind::protocol)};
  co_return to_response(parser.release());
}

}  // namespace

std::string_view HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
      return value;
  }
  return {};
}

struct HttpClient::Tls {
  ssl::context context{ssl::context::tls_client};
};

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), tls_(std::make_unique<Tls>()) {
  auto& ctx = tls_->context;
  ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                  ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  ctx.set_default_verify_paths();
  if (!options_.extra_ca_file.empty()) ctx.load_verify_file(options_.extra_ca_file);
  ctx.set_verify_mode(ssl::verify_peer);
}

HttpClient::~HttpClient() = default;

awaitable<Outcome> HttpClient::send(HttpRequest in) {
  const auto url = parse_url(in.url);
  if (!url) co_return Failure{HttpError{HttpErrorKind::invalid_url, "invalid address: " + in.url}};

  auto executor = co_await asio::this_coro::executor;
  boost::system::error_code ec;
  tcp::resolver resolver(executor);
  beast::tcp_stream tcp_layer(executor);
  tcp_layer.expires_after(in.timeout);

  // The resolver has no time-out of its own; the stream's deadline covers the rest.
  const auto endpoints = co_await resolver.async_resolve(
      url->host, url->port, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return Failure{failure_from(ec, HttpErrorKind::resolve)};
  co_await tcp_layer.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return Failure{failure_from(ec, HttpErrorKind::connect)};

  auto req = build_request(in, *url, options_.user_agent);
  if (!url->secure()) co_return co_await exchange(tcp_layer, in, req);

  beast::ssl_stream<beast::tcp_stream> tls_stream(std::move(tcp_layer), tls_->context);
  if (!SSL_set_tlsext_host_name(tls_stream.native_handle(), url->host.c_str()))
    co_return Failure{HttpError{HttpErrorKind::tls, "cannot set server name"}};
  tls_stream.set_verify_callback(ssl::host_name_verification(url->host));
  co_await tls_stream.async_handshake(ssl::stream_base::client,
                                      asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return Failure{failure_from(ec, HttpErrorKind::tls)};
  auto outcome = co_await exchange(tls_stream, in, req);
  // A polite close; peers that drop the connection first are not an error.
  co_await tls_stream.async_shutdown(asio::redirect_error(asio::use_awaitable, ec));
  co_return outcome;
}

}  // namespace glimmet::net
