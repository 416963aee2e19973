#include "updates/streamed_download.hpp"

#include <array>
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <limits>

#include "core/net/url.hpp"

namespace glimmet::host::updates {

namespace {

namespace asio = net::asio;
namespace beast = net::beast;
namespace http = net::http;
namespace ssl = boost::asio::ssl;
using core::Failure;
using Outcome = core::Result<std::string, std::string>;

constexpr std::size_t kPieceBytes = 64 * 1024;

std::string failure(const char* what, const boost::system::error_code& ec) {
  return std::string("the download failed (") + what + ": " + ec.message() + ")";
}

template <class Stream>
net::awaitable<Outcome> read_body(Stream& stream, const net::Url& url,
                                  const DownloadEvents& events) {
  http::request<http::empty_body> request{http::verb::get, url.target, 11};
  request.set(http::field::host, url.host_header());
  request.set(http::field::user_agent, "GlimmetDen/1.1.7");
  request.set(http::field::accept, "application/octet-stream");
  request.set(http::field::connection, "close");
  boost::system::error_code ec;
  co_await http::async_write(stream, request, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return Failure{failure("request", ec)};

  beast::flat_buffer buffer;
  http::response_parser<http::buffer_body> parser;
  // No limit: Boost 1.74 compares a Content-Length against an empty limit as
  // if it were exceeded, so the largest value stands for none.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  co_await http::async_read_header(stream, buffer, parser,
                                   asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return Failure{failure("answer", ec)};
  auto status = parser.get().result_int();
  if (status < 200 || status > 299)
    co_return Failure{"the download was refused with status " + std::to_string(status)};

  auto length = parser.content_length();
  events.started(length ? std::optional<std::uint64_t>(*length) : std::nullopt);
  std::string body;
  std::array<char, kPieceBytes> piece;
  while (!parser.is_done()) {
    parser.get().body().data = piece.data();
    parser.get().body().size = piece.size();
    co_await http::async_read(stream, buffer, parser,
                              asio::redirect_error(asio::use_awaitable, ec));
    if (ec == http::error::need_buffer) ec = {};
    if (ec) co_return Failure{failure("body", ec)};
    auto received = piece.size() - parser.get().body().size;
    if (received == 0) continue;
    body.append(piece.data(), received);
    events.progress(received);
  }
  events.finished();
  co_return body;
}

}  // namespace

net::awaitable<Outcome> download_streamed(const std::string& url_text,
                                          const DownloadEvents& events) {
  auto url = net::parse_url(url_text);
  if (!url) co_return Failure{std::string("the download address is not an http(s) address")};

  auto executor = co_await asio::this_coro::executor;
  boost::system::error_code ec;
  net::tcp::resolver resolver(executor);
  auto endpoints = co_await resolver.async_resolve(url->host, url->port,
                                                   asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return Failure{failure("name lookup", ec)};
  beast::tcp_stream tcp(executor);
  co_await tcp.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return Failure{failure("connection", ec)};
  if (!url->secure()) {
    auto reading = read_body(tcp, *url, events);
    co_return co_await std::move(reading);
  }

  ssl::context context(ssl::context::tls_client);
  context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                      ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  context.set_default_verify_paths();
  context.set_verify_mode(ssl::verify_peer);
  beast::ssl_stream<beast::tcp_stream> tls(std::move(tcp), context);
  if (!SSL_set_tlsext_host_name(tls.native_handle(), url->host.c_str()))
    co_return Failure{std::string("the download's secure connection could not be set up")};
  tls.set_verify_callback(ssl::host_name_verification(url->host));
  co_await tls.async_handshake(ssl::stream_base::client,
                               asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return Failure{failure("secure connection", ec)};
  auto reading = read_body(tls, *url, events);
  auto outcome = co_await std::move(reading);
  co_await tls.async_shutdown(asio::redirect_error(asio::use_awaitable, ec));
  co_return outcome;
}

}  // namespace glimmet::host::updates
