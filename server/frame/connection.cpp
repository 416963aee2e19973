#include "server/frame/connection.hpp"

#include <boost/beast/http/file_body.hpp>

#include "server/frame/connection_events.hpp"
#include "server/frame/page_policy.hpp"

namespace glimmet::server {
using namespace glimmet::net;
using Clock = std::chrono::steady_clock;

namespace {

template <class Body>
void apply(http::response<Body>& res, const Answer& answer, const Headers& cors, bool keep_alive) {
  for (const auto& [name, value] : security_headers()) res.set(name, value);
  for (const auto& [name, value] : cors) res.set(name, value);
  for (const auto& [name, value] : answer.headers) res.set(name, value);
  if (!answer.content_type.empty()) res.set(http::field::content_type, answer.content_type);
  res.keep_alive(keep_alive);
}

// Sends the answer; false when the connection broke.
awaitable<bool> send(beast::tcp_stream& stream, const Header& head, Answer& answer,
                     const Headers& cors, bool keep_alive, const ServerConfig& config) {
  boost::system::error_code ec;
  stream.expires_after(config.write_timeout);
  const auto status = static_cast<http::status>(answer.status);
  const bool head_only = head.method() == http::verb::head;

  if (answer.file && !head_only) {
    http::file_body::value_type file;
    file.open(answer.file->path.c_str(), beast::file_mode::scan, ec);
    if (!ec) {
      http::response<http::file_body> res{status, head.version()};
      apply(res, answer, cors, keep_alive);
      res.body() = std::move(file);
      res.prepare_payload();
      co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
      co_return !ec;
    }
    answer = {500, {}, "text/plain; charset=utf-8", "The file could not be read.\n"};
  }

  http::response<http::string_body> res{status, head.version()};
  apply(res, answer, cors, keep_alive);
  if (head_only && answer.file) {
    res.content_length(answer.file->size);
  } else if (answer.status == 204 || answer.status == 304) {
    // No body, no length.
  } else {
    res.body() = std::move(answer.body);
    res.prepare_payload();
  }
  if (head_only) {
    http::response_serializer<http::string_body> serializer{res};
    serializer.split(true);
    co_await http::async_write_header(stream, serializer,
                                      asio::redirect_error(asio::use_awaitable, ec));
  } else {
    co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
  }
  co_return !ec;
}

// Grows a chunked body's reservation in steps, so a reservation is not
// asked for every chunk.
constexpr std::size_t kChunkedStep = 1u << 20;

bool has_body(const http::request_parser<http::string_body>& parser) {
  return parser.chunked() || (parser.content_length() && *parser.content_length() > 0);
}

// Framing that a proxy in front of the service could read differently from
// us is refused (RFC 9112 §6.1, §6.3): a Transfer-Encoding other than exactly
// "chunked", one sent with HTTP/1.0, several of them, or one beside a
// Content-Length. Otherwise the body could be taken for the next request.
bool ambiguous_framing(const Header& head) {
  const auto encodings = head.count(http::field::transfer_encoding);
  if (encodings == 0) return false;
  if (encodings > 1 || head.version() < 11 || head.count(http::field::content_length) > 0)
    return true;
  std::string_view value = head[http::field::transfer_encoding];
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  return !beast::iequals(value, "chunked");
}

// A target in absolute form ("http://host/path?q") names the same resource
// as its path: the routes see the path, as for every other request.
void to_origin_form(Header& head) {
  const std::string_view target = head.target();
  const auto scheme_end = target.find("://");
  if (scheme_end == std::string_view::npos || target.starts_with("/")) return;
  const auto scheme = target.substr(0, scheme_end);
  if (!beast::iequals(scheme, "http") && !beast::iequals(scheme, "https")) return;
  const auto path = target.find_first_of("/?", scheme_end + 3);
  std::string origin_form = path == std::string_view::npos ? "/" : std::string(target.substr(path));
  if (origin_form.front() == '?') origin_form.insert(0, "/");
  head.target(origin_form);
}

}  // namespace

awaitable<void> refuse_connection(tcp::socket socket, const ServerConfig& config) {
  beast::tcp_stream stream(std::move(socket));
  Answer busy = Pipeline::service_busy();
  Header empty;
  co_await send(stream, empty, busy, {}, false, config);
  boost::system::error_code ec;
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

awaitable<void> serve_connection(tcp::socket socket, const Pipeline& pipeline,
                                 const ServerConfig& config, BodyBudget& budget) {
  boost::system::error_code ec;
  const auto remote = socket.remote_endpoint(ec);
  const std::string peer = ec ? std::string() : remote.address().to_string();
  beast::tcp_stream stream(std::move(socket));
  beast::flat_buffer buffer;

  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(config.header_limit));
    parser.body_limit(config.body_limit);

    stream.expires_after(config.head_timeout);
    co_await http::async_read_header(stream, buffer, parser,
                                     asio::redirect_error(asio::use_awaitable, ec));
    if (ec == http::error::header_limit) {
      Answer too_big{431, {}, "text/plain; charset=utf-8", "Request header fields too large\n"};
      Header empty;
      co_await send(stream, empty, too_big, {}, false, config);
      break;
    }
    if (ec == http::error::body_limit) {
      // Declared length over the limit: refused before a byte of it is read,
      // after the origin check that comes first for every request.
      Headers cors;
      auto answer = pipeline.screen(parser.get(), cors).value_or(Pipeline::body_too_large());
      co_await send(stream, parser.get(), answer, cors, false, config);
      break;
    }
    if (ec && ec.category() == http::make_error_code(http::error::bad_method).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message) {
      // A head that cannot be framed safely (two lengths, a length beside a
      // chunked body, ...): refused, and nothing after it is read.
      Answer refused{400, {}, "text/plain; charset=utf-8", "Bad request\n"};
      Header empty;
      co_await send(stream, empty, refused, {}, false, config);
      break;
    }
    if (ec) break;  // closed, timed out or not HTTP

    if (ambiguous_framing(parser.get().base())) {
      Answer refused{400, {}, "text/plain; charset=utf-8", "Bad request framing\n"};
      co_await send(stream, parser.get(), refused, {}, false, config);
      break;
    }
    to_origin_form(parser.get().base());

    const auto started = Clock::now();
    const auto& head = parser.get().base();
    const bool keep_alive = parser.keep_alive();

    Headers cors;
    if (auto early = pipeline.screen(head, cors)) {
      // An unread body would be taken for the next request: close instead.
      co_await send(stream, head, *early, cors, keep_alive && !has_body(parser), config);
      if (!keep_alive || has_body(parser)) break;
      continue;
    }

    // The body's bytes are counted against the budget before they are read:
    // a declared length at once, a chunked body as it grows.
    auto reservation = budget.reservation();
    if (has_body(parser) && !parser.is_done()) {
      const auto declared = parser.content_length().value_or(0);
      if (declared > 0 && !co_await reservation.grow_to(static_cast<std::size_t>(declared))) {
        auto busy = Pipeline::service_busy();
        co_await send(stream, head, busy, cors, false, config);
        break;
      }
      // Only now is the client told to send the body it announced.
      if (beast::iequals(head[http::field::expect], "100-continue")) {
        http::response<http::empty_body> proceed{http::status::continue_, head.version()};
        co_await http::async_write(stream, proceed, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
      }
      // The deadline restarts with every piece, so a slow but steady upload
      // is fine and a stalled one is dropped.
      bool over_budget = false;
      while (!parser.is_done()) {
        stream.expires_after(config.body_idle_timeout);
        co_await http::async_read_some(stream, buffer, parser,
                                       asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        const auto held = parser.get().body().size();
        if (held > reservation.bytes() &&
            !reservation.try_grow_to(std::min(held + kChunkedStep, config.body_limit))) {
          over_budget = true;
          break;
        }
      }
      if (over_budget) {
        auto busy = Pipeline::service_busy();
        co_await send(stream, head, busy, cors, false, config);
        break;
      }
      if (ec == http::error::body_limit) {
        auto answer = Pipeline::body_too_large();
        co_await send(stream, head, answer, cors, false, config);
        break;
      }
      if (ec) break;
    }

    const auto executor = co_await asio::this_coro::executor;
    ConnectionEvents events(stream, head, cors, keep_alive, config, executor);
    auto pending =
        pipeline.respond(head, std::move(parser.get().body()), reservation, peer, &events);
    auto answer = co_await std::move(pending);
    reservation.release();
    bool sent = false;
    if (answer.streamed || events.started()) {
      sent = co_await events.finish() && answer.streamed;
      answer.status = events.status();
    } else {
      sent = co_await send(stream, head, answer, cors, keep_alive, config);
    }
    if (answer.logged) Pipeline::log_request(head, answer.status, Clock::now() - started);
    if (!sent || !keep_alive) break;
  }
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

}  // namespace glimmet::server
