/*
 * Downloads a file over HTTP or HTTPS into a given path, with a size cap and progress events.
 * download_to_file checks the address and calls fetch_once for each hop; that opens a new
 * connection, adds TLS when the address asks for it, and lets fetch send the request and stream
 * the answer to disk. Each hop comes back as a redirect, a byte count or an error text, and the
 * loop continues only on a redirect. Network errors are redirected into error codes, so each
 * awaited step is followed by a check where its result matters.
 */
#include "updates/streamed_download.hpp"

#include <array>
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <fstream>
#include <limits>
#include <variant>

#include "updates/update_address.hpp"

namespace glimmet::host::updates {

namespace {

namespace asio = net::asio;
namespace beast = net::beast;
namespace http = net::http;
namespace ssl = boost::asio::ssl;
using core::Failure;
using Outcome = core::Result<std::uint64_t, std::string>;

constexpr std::size_t kPieceBytes = 64 * 1024;

// A type of its own keeps a redirect's address apart from an error text, which is a plain string
// in the same variant.
struct Redirect {
  std::string location;
};
// One request's end: a redirect to follow, the body's size, or why not.
using Hop = std::variant<Redirect, std::uint64_t, std::string>;

std::string failure(const char* what, const boost::system::error_code& ec) {
  return std::string("the download failed (") + what + ": " + ec.message() + ")";
}

std::string too_large(std::uint64_t max_bytes) {
  return "the installer is larger than the update size limit of " + std::to_string(max_bytes) +
         " bytes";
}

// A template so that the plain and the TLS stream share one implementation. The arguments are
// references held across suspensions, so the caller must keep them alive until the result is
// awaited.
template <class Stream>
net::awaitable<Hop> fetch(Stream& stream, const net::Url& url, const std::filesystem::path& file,
                          std::uint64_t max_bytes, const DownloadEvents& events) {
  http::request<http::empty_body> request{http::verb::get, url.target, 11};
  request.set(http::field::host, url.host_header());
  request.set(http::field::user_agent, "GlimmetDen/1.1.7");
  request.set(http::field::accept, "application/octet-stream");
  request.set(http::field::connection, "close");
  boost::system::error_code ec;
  co_await http::async_write(stream, request, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return failure("request", ec);

  beast::flat_buffer buffer;
  http::response_parser<http::buffer_body> parser;
  // The cap is checked here, piece by piece: Boost 1.74 compares a
  // Content-Length against an empty limit as if it were exceeded, so the
  // parser's own limit stays at the largest value.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  co_await http::async_read_header(stream, buffer, parser,
                                   asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return failure("answer", ec);
  auto status = static_cast<int>(parser.get().result_int());
  // Decided before the file is opened, so a redirect's own body never reaches the disk and raises
  // no events.
  if (is_redirect_status(status))
    co_return Redirect{std::string(parser.get()[http::field::location])};
  if (status < 200 || status > 299)
    co_return "the download was refused with status " + std::to_string(status);

  auto length = parser.content_length();
  // An announced length over the cap is refused before the file is touched. A chunked answer
  // announces none, so the running total in the loop has to enforce the cap as well.
  if (length && *length > max_bytes) co_return too_large(max_bytes);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) co_return std::string("the download could not be written to disk");
  events.started(length ? std::optional<std::uint64_t>(*length) : std::nullopt);
  std::uint64_t received_total = 0;
  std::array<char, kPieceBytes> piece;
  while (!parser.is_done()) {
    // The parser moves both fields forward as it fills the piece, so they must be set again before
    // each read.
    parser.get().body().data = piece.data();
    parser.get().body().size = piece.size();
    // Whatever has arrived, not a full piece: progress follows the network.
    co_await http::async_read_some(stream, buffer, parser,
                                   asio::redirect_error(asio::use_awaitable, ec));
    // This code only says that the piece is full, which is normal while more of the body is to
    // come.
    if (ec == http::error::need_buffer) ec = {};
    if (ec) co_return failure("body", ec);
    // The size field now holds the room left over: with 61,440 of 65,536 bytes still free, 4,096
    // arrived.
    auto received = piece.size() - parser.get().body().size;
    // A read may take in only framing, such as a chunk header, and bring no body bytes.
    if (received == 0) continue;
    received_total += received;
    // Tested before the write, so the file does not grow past the cap; a body of exactly max_bytes
    // passes.
    if (received_total > max_bytes) co_return too_large(max_bytes);
    out.write(piece.data(), static_cast<std::streamsize>(received));
    if (!out) co_return std::string("the download could not be written to disk");
    events.progress(received);
  }
  // Buffered bytes may fail to reach the disk only now, so the finished event waits for this
  // check.
  out.close();
  if (!out) co_return std::string("the download could not be written to disk");
  events.finished();
  co_return received_total;
}

net::awaitable<Hop> fetch_once(const net::Url& url, const std::filesystem::path& file,
                               std::uint64_t max_bytes, const DownloadEvents& events) {
  auto executor = co_await asio::this_coro::executor;
  boost::system::error_code ec;
  net::tcp::resolver resolver(executor);
  auto endpoints = co_await resolver.async_resolve(url.host, url.port,
                                                   asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return failure("name lookup", ec);
  beast::tcp_stream tcp(executor);
  co_await tcp.async_connect(endpoints, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return failure("connection", ec);
  if (!url.secure()) {
    auto fetching = fetch(tcp, url, file, max_bytes, events);
    co_return co_await std::move(fetching);
  }

  ssl::context context(ssl::context::tls_client);
  context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                      ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  context.set_default_verify_paths();
  context.set_verify_mode(ssl::verify_peer);
  // The stream takes over the connected socket. It is declared after the context, so it is
  // destroyed first.
  beast::ssl_stream<beast::tcp_stream> tls(std::move(tcp), context);
  // The name goes out in the handshake so that a server with several hosts can choose the matching
  // certificate.
  if (!SSL_set_tlsext_host_name(tls.native_handle(), url.host.c_str()))
    co_return std::string("the download's secure connection could not be set up");
  // Peer verification alone checks the certificate chain; this callback also requires the
  // certificate to be for this host.
  tls.set_verify_callback(ssl::host_name_verification(url.host));
  co_await tls.async_handshake(ssl::stream_base::client,
                               asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return failure("secure connection", ec);
  auto fetching = fetch(tls, url, file, max_bytes, events);
  auto hop = co_await std::move(fetching);
  // The hop's result is already settled, so an error here is ignored; many servers simply drop the
  // connection.
  co_await tls.async_shutdown(asio::redirect_error(asio::use_awaitable, ec));
  co_return hop;
}

}  // namespace

net::awaitable<Outcome> download_to_file(const std::string& url_text,
                                         const std::filesystem::path& file, std::uint64_t max_bytes,
                                         const DownloadEvents& events) {
  auto url = update_address(url_text);
  if (!url) co_return Failure{"the download address is refused: " + url.error()};
  for (int redirects = 0;; ++redirects) {
    auto fetching = fetch_once(*url, file, max_bytes, events);
    auto hop = co_await std::move(fetching);
    if (auto* size = std::get_if<std::uint64_t>(&hop)) co_return *size;
    if (auto* why = std::get_if<std::string>(&hop)) co_return Failure{std::move(*why)};
    // The limit is tested after the request, so a limit of 3 would allow four requests and fail
    // when the fourth redirects again.
    if (redirects == kMaxRedirects)
      co_return Failure{"the download was redirected more than " + std::to_string(kMaxRedirects) +
                        " times"};
    auto next = redirect_address(*url, std::get<Redirect>(hop).location);
    if (!next) co_return Failure{next.error()};
    url = update_address(*next);
  }
}

}  // namespace glimmet::host::updates
