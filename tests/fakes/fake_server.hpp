#pragma once
// A scripted HTTP server on the loopback with its own thread. Each fake service
// registers handlers for the exact method and path its real peer serves, and
// tests read back what was asked of it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/net/http_client.hpp"

namespace glimmet::fakes {

struct FakeRequest {
  std::string method;
  std::string target;  // path and query
  std::string path;
  net::Headers headers;
  std::string body;
  std::string_view header(std::string_view name) const;
};

// Holds answers back until the test opens it: a slow network the test
// controls. Open it before the server it is used with goes away.
class FakeGate {
 public:
  void open();
  bool is_open() const;
  // Resumes once the gate is open (at once when it already is).
  net::awaitable<void> wait();
  // Runs `wake` on `executor` once the gate is open.
  void on_open(const net::asio::any_io_executor& executor, std::function<void()> wake);

 private:
  mutable std::mutex mutex_;
  bool open_ = false;
  std::vector<std::function<void()>> waiters_;
};

// One piece of a streamed body: its own chunk on the wire, sent `delay` after
// the piece before it, or once `gate` opens when it has one.
struct FakePiece {
  std::string bytes;
  std::chrono::milliseconds delay{0};
  std::shared_ptr<FakeGate> gate;
  // Every "{now}" in `bytes` becomes the wall-clock time it is written, in
  // microseconds since the epoch (benchmarks time each piece's way).
  bool stamped = false;
};

struct FakeResponse {
  int status = 200;
  net::Headers headers;
  std::string body;
  // Answer only after this long, without holding up other requests.
  std::chrono::milliseconds delay{0};
  // With a gate: the head and the first `gate_after` bytes of the body go
  // out at once (with the body's full Content-Length), the rest once the
  // gate opens; the connection closes after it.
  std::shared_ptr<FakeGate> gate;
  std::size_t gate_after = 0;
  // A streamed body instead of `body`: chunked, piece by piece. A caller
  // that goes away meanwhile ends it (FakeServer::abandoned counts those).
  std::vector<FakePiece> pieces;
  // Closes the connection after the answer although it says keep-alive: a
  // peer dropping an idle connection while the client means to reuse it.
  bool close_after = false;
  static FakeResponse json(int status, std::string body);
  // A text/event-stream answer made of these pieces.
  static FakeResponse event_stream(std::vector<FakePiece> pieces);
};

// Cuts `body` into pieces of `size` bytes, wherever that falls: inside a
// line, inside a UTF-8 character. Each piece waits `delay`.
std::vector<FakePiece> cut_every(const std::string& body, std::size_t size,
                                 std::chrono::milliseconds delay = {});

class FakeServer {
 public:
  using Handler = std::function<FakeResponse(const FakeRequest&)>;

  // On 127.0.0.1, at a port the system picks.
  FakeServer();
  // At a fixed loopback address and port, for a client built to call it there.
  FakeServer(const std::string& address, unsigned short port);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  void route(std::string method, std::string path, Handler handler);
  // Every path that starts with `prefix`, when no exact route matches.
  void route_prefix(std::string method, std::string prefix, Handler handler);
  unsigned short port() const { return port_; }
  std::string base_url() const;
  std::vector<FakeRequest> requests() const;
  std::size_t count(std::string_view method, std::string_view path) const;
  // Long benchmark runs stop recording what was asked.
  void keep_requests(bool keep);
  // Waits until `count` requests have arrived; false after `timeout`.
  bool await_requests(std::size_t count, std::chrono::milliseconds timeout) const;
  // Streamed answers whose caller closed the connection before their end.
  std::size_t abandoned() const;
  // Waits until `count` streams have been abandoned; false after `timeout`.
  bool await_abandoned(std::size_t count, std::chrono::milliseconds timeout) const;
  // Pieces of streamed answers written so far; waits until `count` are.
  bool await_pieces(std::size_t count, std::chrono::milliseconds timeout) const;
  // Connections accepted so far.
  std::size_t connections() const;

 private:
  struct Impl;
  FakeResponse dispatch(const FakeRequest& request);

  std::unique_ptr<Impl> impl_;
  unsigned short port_ = 0;
  std::string address_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Handler> routes_;
  std::vector<std::pair<std::pair<std::string, std::string>, Handler>> prefixes_;
  std::vector<FakeRequest> seen_;
  bool keep_requests_ = true;
  std::size_t abandoned_ = 0;
  std::size_t arrived_ = 0;
  std::size_t pieces_written_ = 0;
  std::size_t connections_ = 0;
  mutable std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace glimmet::fakes
