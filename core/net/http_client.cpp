/*
 * Sends HTTP/1.1 requests over TCP or TLS as coroutines and hands back the answer either as a
 * stream or whole. Opening a request takes an idle connection or makes a new one, writes the
 * request and reads the header; the body is then pulled piece by piece, and the whole-answer form
 * just repeats that pull until an empty piece. One shared state per request holds the connection,
 * parser, deadline and cancel flags. A time-out or cancel closes the socket, and the flags then
 * decide which error is reported. A fully read answer gives its connection back to the idle pool.
 */
#include "core/net/http_client.hpp"

#include <openssl/ssl.h>
#include <strings.h>

#include <array>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ssl.hpp>
#include <charconv>

#include "core/net/connection_pool.hpp"
#include "core/net/url.hpp"

namespace glimmet::net {
namespace ssl = boost::asio::ssl;
using core::Failure;
using core::Result;
using detail::Clock;
using detail::Connection;
using detail::IdleConnections;
using detail::PoolKey;

namespace {

// The most body bytes one call of next() can return.
constexpr std::size_t kPiece = 8 * 1024;
constexpr std::uint32_t kHeaderLimit = 64 * 1024;
// The id becomes part of the pool key, so a connection opened under one client's trust settings is
// not handed to another client.
std::atomic<std::uint64_t> next_client_id{1};

// The body limit shows up as a read error, so it is picked out here before the caller's general
// kind is applied.
HttpError failure_from(const boost::system::error_code& ec, HttpErrorKind kind) {
  if (ec == http::error::body_limit) return {HttpErrorKind::too_large, "response body too large"};
  return {kind, ec.message()};
}

// Takes the body out of `in`: a large upload is not copied. HTTP/1.1 keeps
// the connection open unless a side says otherwise.
http::request<http::string_body> build_request(HttpRequest& in, const Url& url,
                                               const std::string& user_agent) {
  http::request<http::string_body> req;
  req.method_string(in.method);
  req.target(url.target);
  req.version(11);
  req.set(http::field::host, url.host_header());
  req.set(http::field::user_agent, user_agent);
  // set() replaces a field of the same name, so a caller's header overrides the Host and
  // User-Agent set above, and of two equal names the last one wins.
  for (const auto& [name, value] : in.headers) req.set(name, value);
  // An empty POST or PUT goes through prepare_payload too, so it announces a Content-Length of 0
  // and the server does not have to guess whether a body follows.
  if (!in.body.empty() || in.method == "POST" || in.method == "PUT" || in.method == "PATCH") {
    req.body() = std::move(in.body);
    req.prepare_payload();
  }
  return req;
}

// "timeout=5, max=100": how long the peer keeps an idle connection.
std::optional<std::chrono::seconds> keep_alive_timeout(std::string_view value) {
  const auto at = value.find("timeout=");
  if (at == std::string_view::npos) return std::nullopt;
  // For "timeout=5, max=100" the rest is "5, max=100"; parsing stops at the comma and gives 5
  // seconds. Text that is no number, or one too large for a long, counts as no hint.
  const auto digits = value.substr(at + 8);
  long seconds = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (ec != std::errc() || end == digits.data()) return std::nullopt;
  return std::chrono::seconds(seconds);
}

// Makes an awaited operation store its error in `ec` instead of throwing. It keeps a reference, so
// `ec` must live until the operation completes.
auto redirect(boost::system::error_code& ec) {
  return asio::redirect_error(asio::use_awaitable, ec);
}

// ex_data slots: the client's TLS settings on its SSL_CTX, the origin on each
// SSL. (Asio keeps its own verify callbacks in the app-data slots.)
int client_slot() {
  // The index is reserved once per process on first use, so setting and reading go to the same
  // slot.
  static const int slot = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return slot;
}
int origin_slot() {
  static const int slot = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return slot;
}

}  // namespace

// TLS settings of one client, and the sessions it may resume, by origin.
struct HttpClient::Tls {
  ssl::context context{ssl::context::tls_client};
  std::mutex mutex;
  // Shared pointers let a connection that is being set up keep its session even if a newer one
  // replaces it or it is forgotten meanwhile.
  std::map<std::string, std::shared_ptr<SSL_SESSION>> sessions;

  std::shared_ptr<SSL_SESSION> session(const std::string& origin) {
    std::lock_guard lock(mutex);
    const auto it = sessions.find(origin);
    return it == sessions.end() ? nullptr : it->second;
  }
  void remember(const std::string& origin, SSL_SESSION* session) {
    std::lock_guard lock(mutex);
    // Takes over the caller's reference; the deleter gives it back when the last holder lets go.
    sessions[origin] = std::shared_ptr<SSL_SESSION>(session, SSL_SESSION_free);
  }
  void forget(const std::string& origin) {
    std::lock_guard lock(mutex);
    sessions.erase(origin);
  }

  // A new session (TLS 1.3 sends its tickets after the handshake): kept for
  // the next connection to the same origin.
  static int on_new_session(SSL* ssl, SSL_SESSION* session) {
    // OpenSSL calls this without our own arguments, so the settings and the origin are found
    // through the ex_data slots. Returning 0 means the reference was not taken and stays OpenSSL's
    // to release.
    auto* tls = static_cast<Tls*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), client_slot()));
    const auto* origin = static_cast<const std::string*>(SSL_get_ex_data(ssl, origin_slot()));
    if (!tls || !origin || !SSL_SESSION_is_resumable(session)) return 0;
    tls->remember(*origin, session);
    return 1;  // the reference is ours now
  }
};

// Held by shared pointer so that the timer and cancel callbacks can watch it through weak
// pointers: they do nothing once the request is gone and do not keep it alive.
struct HttpStream::State : std::enable_shared_from_this<HttpStream::State> {
  State(const asio::any_io_executor& executor, IdleConnections& idle, PoolKey key,
        const HttpClientOptions& options, std::size_t max_bytes, std::shared_ptr<void> owner)
      : idle(idle),
        key(std::move(key)),
        max_idle(options.max_idle_per_host),
        reap(options.reap_idle),
        idle_timeout(options.idle_timeout),
        max_bytes(max_bytes),
        owner(std::move(owner)),
        deadline(executor) {}

  IdleConnections& idle;
  PoolKey key;
  std::size_t max_idle;
  bool reap;
  std::chrono::milliseconds idle_timeout;
  std::size_t max_bytes;
  // Declared before the connection and so destroyed after it: the TLS context points back to these
  // settings without owning them.
  std::shared_ptr<void> owner;  // the client's TLS settings, for its sessions
  std::shared_ptr<Cancellation> cancellation;

  std::unique_ptr<Connection> connection;
  std::optional<tcp::resolver> resolver;
  asio::steady_timer deadline;
  // Closing the socket only yields a general I/O error, so these flags remember the real cause for
  // error_of, where a time-out goes before a cancel.
  bool timed_out = false;
  bool cancelled = false;
  bool finished = false;

  // Room for a header of full size plus one piece of body read along with it: 65,536 + 8,192 =
  // 73,728 bytes.
  beast::flat_buffer buffer{kHeaderLimit + kPiece};
  // With buffer_body the parser writes the body into memory supplied for each read, here `piece`,
  // and does not collect it.
  std::optional<http::response_parser<http::buffer_body>> parser;
  std::array<char, kPiece> piece;
  int status = 0;
  std::string reason;
  Headers headers;

  void arm(std::chrono::milliseconds timeout) {
    deadline.expires_after(timeout);
    deadline.async_wait([weak = weak_from_this()](boost::system::error_code ec) {
      // An error here means the wait was cancelled because the request ended or the timer was set
      // again.
      if (ec) return;
      if (auto self = weak.lock()) {
        self->timed_out = true;
        self->stop();
      }
    });
  }
  // Ends whatever is under way: pending operations complete with an error.
  void stop() {
    if (resolver) resolver->cancel();
    if (connection) connection->close();
  }
  HttpError error_of(const boost::system::error_code& ec, HttpErrorKind kind) const {
    if (timed_out) return {HttpErrorKind::timeout, "request timed out"};
    if (cancelled) return {HttpErrorKind::cancelled, "request cancelled"};
    return failure_from(ec, kind);
  }
  // The answer is complete: its connection serves the next request, unless
  // either side wants it closed.
  void finish() {
    // From here on cancel() and the destructor leave the connection alone, as it may soon serve
    // another request.
    finished = true;
    deadline.cancel();
    if (cancellation) cancellation->on_cancel({});
    // Bytes left in the buffer lie beyond this answer and would be taken for the start of the next
    // one, so such a connection is not kept.
    if (!connection || !parser->keep_alive() || buffer.size() > 0) return;
    auto until = Clock::now() + idle_timeout;
    if (const auto hint = keep_alive_timeout(parser->get()[http::field::keep_alive])) {
      // Give up a second before the peer does, so it never closes one mid-request.
      if (*hint <= std::chrono::seconds(1)) return;
      // With an idle time-out of 30 seconds and a peer's hint of 5, the connection is kept for 4
      // seconds.
      until = std::min(until, Clock::now() + *hint - std::chrono::seconds(1));
    }
    idle.keep(key, std::move(connection), until, max_idle, reap);
  }
};

HttpStream::HttpStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

HttpStream::~HttpStream() {
  // An answer that was not read to its end leaves bytes on the wire, so its connection is closed
  // and not kept.
  if (!state_->finished) state_->stop();
  state_->deadline.cancel();
  if (state_->cancellation) state_->cancellation->on_cancel({});
}

int HttpStream::status() const { return state_->status; }
const std::string& HttpStream::reason() const { return state_->reason; }
const Headers& HttpStream::headers() const { return state_->headers; }

namespace {
std::string_view find_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    // Header names ignore case. Lengths are compared first because the name is a view that need
    // not end in a null byte. The first match wins, and a missing header looks the same as an
    // empty one.
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
      return value;
  }
  return {};
}
}  // namespace

std::string_view HttpStream::header(std::string_view name) const {
  return find_header(state_->headers, name);
}
std::string_view HttpResponse::header(std::string_view name) const {
  return find_header(headers, name);
}

void HttpStream::cancel() {
  if (state_->finished) return;
  state_->cancelled = true;
  state_->stop();
}

// The returned view points into the state's own piece and is overwritten by the next call, so copy
// what must last. An empty view marks the end of the body.
awaitable<Result<std::string_view, HttpError>> HttpStream::next() {
  auto& s = *state_;
  if (s.finished) co_return std::string_view{};
  if (!s.connection) co_return Failure{s.error_of({}, HttpErrorKind::protocol)};
  for (;;) {
    // Checked before reading: an answer without a body is complete after its header, and another
    // read would wait for bytes that do not come.
    if (s.parser->is_done()) {
      s.finish();
      co_return std::string_view{};
    }
    auto& body = s.parser->get().body();
    // The parser moves these forward as it fills the piece, so they are set afresh for each read.
    body.data = s.piece.data();
    body.size = s.piece.size();
    boost::system::error_code ec;
    co_await s.connection->visit([&](auto& stream) {
      return http::async_read_some(stream, s.buffer, *s.parser, redirect(ec));
    });
    // The piece being full is the normal case for a long body, not a failure.
    if (ec == http::error::need_buffer) ec = {};
    if (ec) {
      s.stop();
      // Later calls return the empty view that also marks the end, so a caller must take the
      // failure from this call.
      s.finished = true;
      co_return Failure{s.error_of(ec, HttpErrorKind::protocol)};
    }
    // body.size is now the space left over: 8,192 - 7,192 gives 1,000 bytes read. Zero means that
    // only framing such as a chunk header was consumed, so the loop reads on, as an empty view
    // would signal the end.
    const auto n = s.piece.size() - body.size;
    if (n > 0) co_return std::string_view(s.piece.data(), n);
  }
}

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), id_(next_client_id++), tls_(std::make_shared<Tls>()) {
  auto& ctx = tls_->context;
  ctx.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                  ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  ctx.set_default_verify_paths();
  // The extra file adds to the system's certificate authorities and does not replace them. A file
  // that cannot be loaded makes the constructor throw.
  if (!options_.extra_ca_file.empty()) ctx.load_verify_file(options_.extra_ca_file);
  ctx.set_verify_mode(ssl::verify_peer);
  auto* native = ctx.native_handle();
  SSL_CTX_set_ex_data(native, client_slot(), tls_.get());
  // Client caching must be on for the new-session callback to run. OpenSSL's own store is switched
  // off because sessions are kept here by origin.
  SSL_CTX_set_session_cache_mode(native, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
  SSL_CTX_sess_set_new_cb(native, &Tls::on_new_session);
  // Idle TLS connections give their read and write buffers back.
  SSL_CTX_set_mode(native, SSL_MODE_RELEASE_BUFFERS);
}

HttpClient::~HttpClient() = default;

namespace {

// A new connection for `state`, TLS handshake included; nullopt when it is up.
awaitable<std::optional<HttpError>> connect(HttpStream::State& state, const Url& url,
                                            ssl::context* tls, const std::string& origin,
                                            std::shared_ptr<SSL_SESSION> session) {
  auto executor = co_await asio::this_coro::executor;
  boost::system::error_code ec;
  // Kept in the state, as the connection is below, so that stop() can reach whichever step is
  // pending.
  auto& resolver = state.resolver.emplace(executor);
  const auto endpoints = co_await resolver.async_resolve(url.host, url.port, redirect(ec));
  if (ec) co_return state.error_of(ec, HttpErrorKind::resolve);

  state.connection = tls ? std::make_unique<Connection>(executor, *tls, origin)
                         : std::make_unique<Connection>(executor, origin);
  co_await asio::async_connect(state.connection->socket(), endpoints, redirect(ec));
  if (ec) co_return state.error_of(ec, HttpErrorKind::connect);
  state.connection->socket().set_option(tcp::no_delay(true), ec);
  auto* stream = state.connection->tls();
  if (!stream) co_return std::nullopt;

  auto* ssl = stream->native_handle();
  // Servers with several host names on one address choose their certificate by this name, so it
  // must be set before the handshake.
  if (!SSL_set_tlsext_host_name(ssl, url.host.c_str()))
    co_return HttpError{HttpErrorKind::tls, "cannot set server name"};
  // The SSL object stores only the address. The string lives in the heap-allocated Connection, so
  // it stays in place when the connection moves into the pool.
  SSL_set_ex_data(ssl, origin_slot(), const_cast<std::string*>(&state.connection->origin()));
  // Each connection resumes from a copy: OpenSSL changes a TLS 1.3 session
  // while a handshake resumes it, so connections opened side by side with
  // one shared object would race, and only the first would resume.
  if (session) {
    if (SSL_SESSION* copy = SSL_SESSION_dup(session.get())) {
      // SSL_set_session takes a reference of its own, so ours is released right after. If no copy
      // could be made, the handshake simply runs in full.
      SSL_set_session(ssl, copy);
      SSL_SESSION_free(copy);
    }
  }
  // On top of the certificate chain, the certificate must name the requested host. This has to be
  // in place before the handshake, which runs the check.
  stream->set_verify_callback(ssl::host_name_verification(url.host));
  co_await stream->async_handshake(ssl::stream_base::client, redirect(ec));
  if (ec) co_return state.error_of(ec, HttpErrorKind::tls);
  co_return std::nullopt;
}

}  // namespace

awaitable<Result<std::unique_ptr<HttpStream>, HttpError>> HttpClient::open(HttpRequest in) {
  const auto url = parse_url(in.url);
  if (!url) co_return Failure{HttpError{HttpErrorKind::invalid_url, "invalid address: " + in.url}};

  auto executor = co_await asio::this_coro::executor;
  // The pool is a service of the context this coroutine runs on, so a connection stays with the
  // event loop that opened it.
  auto& idle = asio::use_service<IdleConnections>(asio::query(executor, asio::execution::context));
  PoolKey key{id_, url->scheme + "://" + url->host + ":" + url->port};
  auto state = std::make_shared<HttpStream::State>(executor, idle, key, options_,
                                                   in.max_response_bytes, tls_);
  // One deadline covers everything from name lookup to the last byte of the body; a second attempt
  // does not extend it.
  state->arm(in.timeout);
  if (in.cancellation) {
    if (in.cancellation->cancelled())
      co_return Failure{HttpError{HttpErrorKind::cancelled, "request cancelled"}};
    state->cancellation = in.cancellation;
    in.cancellation->on_cancel([weak = std::weak_ptr(state)] {
      if (auto self = weak.lock()) {
        self->cancelled = true;
        self->stop();
      }
    });
  }
  // This empties in.body, so the request is built once, outside the loop, and a second attempt
  // sends the same object.
  auto req = build_request(in, *url, options_.user_agent);

  for (int attempt = 0;; ++attempt) {
    state->connection = idle.take(key);
    const bool reused = state->connection != nullptr;
    if (!reused) {
      auto session = url->secure() ? tls_->session(key.origin) : nullptr;
      auto* tls = url->secure() ? &tls_->context : nullptr;
      auto connecting = connect(*state, *url, tls, key.origin, std::move(session));
      auto failed = co_await std::move(connecting);
      if (failed) {
        // The remembered session may be what the server refused, so the next connection to this
        // origin starts with a full handshake.
        if (failed->kind == HttpErrorKind::tls) tls_->forget(key.origin);
        co_return Failure{std::move(*failed)};
      }
    }
    // A parser serves one message only, so each attempt gets a new one and an empty buffer.
    auto& parser = state->parser.emplace();
    parser.header_limit(kHeaderLimit);
    parser.body_limit(in.max_response_bytes);
    state->buffer.clear();

    boost::system::error_code ec;
    co_await state->connection->visit(
        [&](auto& stream) { return http::async_write(stream, req, redirect(ec)); });
    // Remembers how far the attempt got: a failed write is reported as a connect error, a failed
    // read of the header as a protocol error.
    const bool written = !ec;
    if (written)
      co_await state->connection->visit([&](auto& stream) {
        return http::async_read_header(stream, state->buffer, parser, redirect(ec));
      });
    if (!ec) break;
    // A kept connection that the peer closed while it was idle fails before
    // any byte of an answer: the request never reached it, so it goes once
    // more on a new connection.
    const bool nothing_back = !parser.got_some() && state->buffer.size() == 0;
    // At most one repeat. A time-out or cancel also leaves nothing received, but there the request
    // was ended on purpose and must not be sent again.
    if (reused && nothing_back && attempt == 0 && !state->timed_out && !state->cancelled) {
      state->connection->close();
      continue;
    }
    state->stop();
    co_return Failure{
        state->error_of(ec, written ? HttpErrorKind::protocol : HttpErrorKind::connect)};
  }

  auto& parser = *state->parser;
  // Boost 1.74 does not hold a response's Content-Length to the body limit
  // (chunked and close-delimited bodies are held to it), so check it here.
  if (parser.content_length() && *parser.content_length() > in.max_response_bytes) {
    state->stop();
    co_return Failure{HttpError{HttpErrorKind::too_large, "response body too large"}};
  }
  const auto& head = parser.get();
  state->status = static_cast<int>(head.result_int());
  state->reason = std::string(head.reason());
  // Repeated fields such as several Set-Cookie lines stay separate entries, in the order received.
  for (const auto& field : head) state->headers.emplace_back(field.name_string(), field.value());
  co_return std::make_unique<HttpStream>(std::move(state));
}

awaitable<Result<HttpResponse, HttpError>> HttpClient::send(HttpRequest in) {
  // GCC 12 mishandles temporaries inside co_await expressions: name them first.
  auto opening = open(std::move(in));
  auto opened = co_await std::move(opening);
  if (!opened) co_return Failure{opened.error()};
  auto& stream = **opened;
  HttpResponse out;
  out.status = stream.status();
  out.reason = stream.reason();
  out.headers = stream.headers();
  for (;;) {
    auto piece = co_await stream.next();
    if (!piece) co_return Failure{piece.error()};
    if (piece->empty()) break;
    // Copied at once, because the next call of next() reuses the memory behind the piece. If a
    // later piece fails, what was collected is dropped and only the error is returned.
    out.body.append(*piece);
  }
  co_return out;
}

std::size_t HttpClient::idle_connections(const asio::any_io_executor& executor,
                                         const std::string& origin) const {
  // Counts only this client's connections on the executor's own context. The origin must be
  // spelled as open() builds it, with the port included.
  auto& idle = asio::use_service<IdleConnections>(asio::query(executor, asio::execution::context));
  return idle.idle(PoolKey{id_, origin});
}

}  // namespace glimmet::net
