/*
 * Runs a small HTTP/1.1 server on one thread of its own, with a coroutine for accepting and one
 * for each connection. A request is recorded and matched to a handler by dispatch, and serve then
 * writes the reply in one of three ways: held at a gate, as timed chunks, or whole. Handlers run
 * on that single thread, so one that blocks stalls every connection. Routes, records and counters
 * are shared with the test's threads under mutex_, and changed_ wakes those waiting for a count.
 */
#include "tests/fakes/fake_server.hpp"

#include <strings.h>

namespace glimmet::fakes {
using namespace glimmet::net;

// Names compare without regard to case and the first match wins. An absent header and an empty one
// look alike, and the view points into this request, so it must not outlive it.
std::string_view FakeRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
      return value;
  }
  return {};
}

FakeResponse FakeResponse::json(int status, std::string body) {
  return {status, {{"Content-Type", "application/json"}}, std::move(body)};
}

FakeResponse FakeResponse::event_stream(std::vector<FakePiece> pieces) {
  FakeResponse response{200, {{"Content-Type", "text/event-stream; charset=utf-8"}}, {}};
  response.headers.emplace_back("Cache-Control", "no-cache");
  response.pieces = std::move(pieces);
  return response;
}

// Ten bytes with size 4 give pieces of 4, 4 and 2; an empty body gives none. The size must be
// above zero, or the position would not advance.
std::vector<FakePiece> cut_every(const std::string& body, std::size_t size,
                                 std::chrono::milliseconds delay) {
  std::vector<FakePiece> pieces;
  for (std::size_t at = 0; at < body.size(); at += size)
    pieces.push_back({body.substr(at, size), delay, nullptr});
  return pieces;
}

void FakeGate::open() {
  std::vector<std::function<void()>> waiting;
  {
    std::lock_guard lock(mutex_);
    open_ = true;
    // The waiters are taken out under the lock and called after it, so each is woken once and none
    // runs while the mutex is held.
    waiting.swap(waiters_);
  }
  for (auto& wake : waiting) wake();
}

bool FakeGate::is_open() const {
  std::lock_guard lock(mutex_);
  return open_;
}

// The wake is posted to the executor even when the gate is already open, so it does not run inside
// this call or on the thread that opens the gate.
void FakeGate::on_open(const asio::any_io_executor& executor, std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  if (open_) {
    asio::post(executor, std::move(wake));
    return;
  }
  waiters_.push_back([executor, wake = std::move(wake)] { asio::post(executor, wake); });
}

// The timer serves as a signal: it is set never to expire, and opening the gate cancels it. Check
// and registration share one lock, so an opening between them cannot be missed. The cancel is
// posted, so on a single-threaded executor it runs only after this coroutine has suspended in the
// wait below.
awaitable<void> FakeGate::wait() {
  auto executor = co_await asio::this_coro::executor;
  auto timer =
      std::make_shared<asio::steady_timer>(executor, asio::steady_timer::time_point::max());
  {
    std::lock_guard lock(mutex_);
    if (open_) co_return;
    waiters_.push_back([executor, timer] { asio::post(executor, [timer] { timer->cancel(); }); });
  }
  // Being cancelled is the normal way to wake, so the error is caught here instead of thrown, and
  // then ignored.
  boost::system::error_code ec;
  co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
}

struct FakeServer::Impl {
  Impl(const std::string& address, unsigned short port)
      : acceptor(io, {asio::ip::make_address(address), port}) {}
  // Declared before the acceptor, which is constructed from it.
  asio::io_context io{1};
  tcp::acceptor acceptor;
};

namespace {

// The head and the body up to the gate, then the rest once it opens.
awaitable<void> write_held(beast::tcp_stream& stream, const FakeResponse& reply) {
  http::response<http::empty_body> head{static_cast<http::status>(reply.status), 11};
  for (const auto& [name, value] : reply.headers) head.set(name, value);
  // The full length is announced at once, so the caller knows the body is incomplete while the
  // gate is shut.
  head.content_length(reply.body.size());
  head.keep_alive(false);
  http::response_serializer<http::empty_body> serializer(head);
  boost::system::error_code ec;
  co_await http::async_write_header(stream, serializer,
                                    asio::redirect_error(asio::use_awaitable, ec));
  // Capped at the body's size: with 10 bytes and gate_after 50, all 10 go out first and only the
  // closing waits for the gate.
  const auto first = std::min(reply.gate_after, reply.body.size());
  if (!ec)
    co_await asio::async_write(stream, asio::buffer(reply.body.data(), first),
                               asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return;
  co_await reply.gate->wait();
  co_await asio::async_write(stream,
                             asio::buffer(reply.body.data() + first, reply.body.size() - first),
                             asio::redirect_error(asio::use_awaitable, ec));
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

// Marks the caller gone when it closes its side while a stream is written,
// and wakes the writer so it stops at once instead of at its next write.
struct CallerWatch {
  bool gone = false;
  asio::steady_timer wake;
  explicit CallerWatch(const asio::any_io_executor& executor)
      : wake(executor, asio::steady_timer::time_point::max()) {}
};

void watch_caller(tcp::socket& socket, const std::shared_ptr<CallerWatch>& watch) {
  socket.async_wait(tcp::socket::wait_read, [&socket, watch](boost::system::error_code ec) {
    if (ec) return;  // cancelled: the stream ended first
    char byte;
    boost::system::error_code peek_ec;
    // Readiness can be reported with nothing to read; without this the peek could then block the
    // server's only thread.
    socket.non_blocking(true, peek_ec);
    // Peeking leaves the byte in the socket, so an early next request is still read whole by
    // serve.
    const auto n = socket.receive(asio::buffer(&byte, 1), tcp::socket::message_peek, peek_ec);
    if (peek_ec == asio::error::would_block) return watch_caller(socket, watch);
    if (n > 0 && !peek_ec) return;  // the next request, early: not a departure
    watch->gone = true;
    watch->wake.cancel();
  });
}

// The head, then each piece as its own chunk; false when the caller left first.
awaitable<bool> write_pieces(beast::tcp_stream& stream, const FakeResponse& reply, bool keep_alive,
                             const std::function<void()>& written) {
  http::response<http::empty_body> head{static_cast<http::status>(reply.status), 11};
  for (const auto& [name, value] : reply.headers) head.set(name, value);
  head.chunked(true);
  head.keep_alive(keep_alive);
  http::response_serializer<http::empty_body> serializer(head);
  boost::system::error_code ec;
  co_await http::async_write_header(stream, serializer,
                                    asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return false;
  auto watch = std::make_shared<CallerWatch>(stream.get_executor());
  watch_caller(stream.socket(), watch);
  bool finished = true;
  for (const auto& piece : reply.pieces) {
    if (piece.gate) piece.gate->on_open(stream.get_executor(), [watch] { watch->wake.cancel(); });
    // The piece's delay first, then its gate, if it has one.
    if (!watch->gone && piece.delay.count() > 0) {
      watch->wake.expires_after(piece.delay);
      co_await watch->wake.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
    // The timer can end through the gate, the caller leaving or the hour running out, so the
    // conditions are tested again after each wake. The hour only bounds a single wait.
    while (!watch->gone && piece.gate && !piece.gate->is_open()) {
      watch->wake.expires_after(std::chrono::hours(1));
      co_await watch->wake.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
    if (watch->gone) {
      finished = false;
      break;
    }
    // The delay and gate of an empty piece have been honoured by now, but it is not counted as
    // written.
    if (piece.bytes.empty()) continue;  // an empty chunk would end the body
    std::string stamped;
    if (piece.stamped) {
      const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
      stamped = piece.bytes;
      // Every mark in a piece gets the same time, in microseconds since the epoch: "3@{now} "
      // becomes "3@1700000000000000 ". The digits contain no new mark, so the loop ends.
      for (auto at = stamped.find("{now}"); at != std::string::npos; at = stamped.find("{now}"))
        stamped.replace(at, 5, std::to_string(now));
    }
    const auto& bytes = piece.stamped ? stamped : piece.bytes;
    co_await asio::async_write(stream, http::make_chunk(asio::buffer(bytes)),
                               asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      finished = false;
      break;
    }
    written();
  }
  // A stream cut short gets no closing chunk, so the caller can tell it from a complete one.
  if (finished)
    co_await asio::async_write(stream, http::make_chunk_last(),
                               asio::redirect_error(asio::use_awaitable, ec));
  // Ends the watch still pending on the socket before the connection goes on to its next request.
  stream.socket().cancel(ec);
  // The caller may have left during the last write, which counts as leaving too.
  co_return finished && !watch->gone;
}

struct Serving {
  std::function<FakeResponse(const FakeRequest&)> dispatch;
  std::function<void()> abandoned;
  std::function<void()> piece_written;
};

awaitable<void> serve(tcp::socket socket, Serving serving) {
  beast::tcp_stream stream(std::move(socket));
  // Kept across requests, because a read may already have taken in bytes of the next one.
  beast::flat_buffer buffer;
  boost::system::error_code ec;
  for (;;) {
    http::request_parser<http::string_body> parser;
    // 64 << 20 is 67,108,864 bytes; a larger body makes the read fail and drops the connection.
    parser.body_limit(64u << 20);
    co_await http::async_read(stream, buffer, parser,
                              asio::redirect_error(asio::use_awaitable, ec));
    // A caller closing an idle connection also ends up here, as an end-of-stream error.
    if (ec) co_return;
    auto req = parser.release();
    FakeRequest request{
        std::string(req.method_string()), std::string(req.target()), {}, {}, req.body(),
    };
    // "/a?x=1" gives "/a"; without a question mark find returns npos and the whole target is
    // taken.
    request.path = request.target.substr(0, request.target.find('?'));
    for (const auto& field : req) request.headers.emplace_back(field.name_string(), field.value());

    const auto reply = serving.dispatch(request);
    // This wait comes before the head, so the caller sees nothing at all until it is over.
    if (reply.delay.count() > 0) {
      asio::steady_timer wait(stream.get_executor(), reply.delay);
      co_await wait.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
    // A gate on the reply itself takes precedence over pieces, and its connection is not reused.
    if (reply.gate) {
      co_await write_held(stream, reply);
      co_return;
    }
    if (!reply.pieces.empty()) {
      if (!co_await write_pieces(stream, reply, req.keep_alive(), serving.piece_written)) {
        serving.abandoned();
        co_return;
      }
      if (!req.keep_alive()) co_return;
      continue;
    }
    http::response<http::string_body> res{static_cast<http::status>(reply.status), 11};
    for (const auto& [name, value] : reply.headers) res.set(name, value);
    res.body() = reply.body;
    res.keep_alive(req.keep_alive());
    // A handler chooses chunked encoding by setting this header; otherwise prepare_payload fills
    // in the content length.
    if (res[http::field::transfer_encoding] == "chunked") {
      res.chunked(true);
    } else {
      res.prepare_payload();
    }
    co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
    if (ec || !res.keep_alive()) co_return;
    // Reached only after a reply that promised to keep the connection, so the caller learns of the
    // closing when it tries to reuse it.
    if (reply.close_after) {
      stream.socket().shutdown(tcp::socket::shutdown_both, ec);
      co_return;
    }
  }
}

}  // namespace

// Port 0 lets the system pick a free port, which the other constructor reads back from the
// acceptor.
FakeServer::FakeServer() : FakeServer("127.0.0.1", 0) {}

FakeServer::FakeServer(const std::string& address, unsigned short port)
    : impl_(std::make_unique<Impl>(address, port)), address_(address) {
  port_ = impl_->acceptor.local_endpoint().port();
  asio::co_spawn(
      impl_->io,
      [this]() -> awaitable<void> {
        for (;;) {
          auto socket = co_await impl_->acceptor.async_accept(asio::use_awaitable);
          boost::system::error_code ec;
          // Small pieces leave at once instead of being held back and merged by the TCP stack.
          socket.set_option(tcp::no_delay(true), ec);
          {
            std::lock_guard lock(mutex_);
            ++connections_;
          }
          Serving serving{[this](const FakeRequest& r) { return dispatch(r); },
                          [this] {
                            std::lock_guard lock(mutex_);
                            ++abandoned_;
                            changed_.notify_all();
                          },
                          [this] {
                            std::lock_guard lock(mutex_);
                            ++pieces_written_;
                            changed_.notify_all();
                          }};
          // Spawned rather than awaited, so a delayed or held reply does not keep other callers
          // from being accepted.
          asio::co_spawn(impl_->io, serve(std::move(socket), std::move(serving)), asio::detached);
        }
      },
      asio::detached);
  // Started after the accept loop is queued, since run() returns at once when there is no work.
  thread_ = std::thread([this] { impl_->io.run(); });
}

// Open connections are not waited for: the loop stops where it is, and once the thread is joined
// no handler runs any more.
FakeServer::~FakeServer() {
  impl_->io.stop();
  thread_.join();
}

std::string FakeServer::base_url() const {
  return "http://" + address_ + ":" + std::to_string(port_);
}

void FakeServer::route(std::string method, std::string path, Handler handler) {
  std::lock_guard lock(mutex_);
  // Setting the same method and path again replaces the handler, also while the server is running.
  routes_[{std::move(method), std::move(path)}] = std::move(handler);
}

// The handler is copied under the lock and called outside it, so it may use this server's own
// methods, such as requests(), without deadlock. Every request counts as arrived, even one that is
// not kept or has no route.
FakeResponse FakeServer::dispatch(const FakeRequest& request) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    if (keep_requests_) seen_.push_back(request);
    if (auto it = routes_.find({request.method, request.path}); it != routes_.end()) {
      handler = it->second;
    } else {
      // An exact route goes before any prefix, and among matching prefixes the last registered
      // wins, not the longest: "/v1/" added after "/v1/models/" takes "/v1/models/x" as well.
      for (const auto& [key, candidate] : prefixes_)
        if (key.first == request.method && request.path.starts_with(key.second))
          handler = candidate;
    }
  }
  if (!handler) return FakeResponse::json(404, R"({"error":"not found"})");
  return handler(request);
}

// Turning this off leaves the requests already kept in place, and await_requests still counts new
// ones.
void FakeServer::keep_requests(bool keep) {
  std::lock_guard lock(mutex_);
  keep_requests_ = keep;
}

void FakeServer::route_prefix(std::string method, std::string prefix, Handler handler) {
  std::lock_guard lock(mutex_);
  prefixes_.push_back({{std::move(method), std::move(prefix)}, std::move(handler)});
}

std::size_t FakeServer::abandoned() const {
  std::lock_guard lock(mutex_);
  return abandoned_;
}

// The count is a total since the server started, not since this call, so it returns true at once
// if already reached and false on timeout.
bool FakeServer::await_abandoned(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return abandoned_ >= count; });
}

// Requests count on arrival, before their handler runs, so a true result does not mean they have
// been answered.
bool FakeServer::await_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return arrived_ >= count; });
}

// Pieces are added up over all connections and counted once their write has succeeded.
bool FakeServer::await_pieces(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return pieces_written_ >= count; });
}

std::size_t FakeServer::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

std::vector<FakeRequest> FakeServer::requests() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

// Looks only at kept requests, and compares the path without its query.
std::size_t FakeServer::count(std::string_view method, std::string_view path) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(seen_.begin(), seen_.end(),
                    [&](const FakeRequest& r) { return r.method == method && r.path == path; }));
}

}  // namespace glimmet::fakes
