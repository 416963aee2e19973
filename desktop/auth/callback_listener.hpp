#pragma once
// The loopback listener that takes Google's redirect: bound to 127.0.0.1 on
// a port the system picks, it serves one connection at a time until one
// request is the callback, or the deadline passes.

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "core/net/asio.hpp"
#include "core/result.hpp"

namespace glimmet::host::auth {

// The callback's authorization code with its connection, held open for the
// result page.
struct TakenCallback {
  std::string code;
  std::shared_ptr<net::tcp::socket> connection;
};

class CallbackListener : public std::enable_shared_from_this<CallbackListener> {
 public:
  // Binds 127.0.0.1:0; nullptr and the failure text when it cannot.
  static core::Result<std::shared_ptr<CallbackListener>, std::string> open(
      net::asio::any_io_executor executor);

  unsigned short port() const { return port_; }
  // "http://127.0.0.1:<port>", no path.
  std::string redirect_uri() const;

  // Starts the clock of the wait; when it runs out, the listener and any
  // connection being read are closed.
  void start_deadline(std::chrono::milliseconds wait);

  // Waits for the callback carrying `state`. The listener is closed when the
  // wait ends, whatever its outcome.
  net::awaitable<core::Result<TakenCallback, std::string>> wait_for_callback(
      const std::string& state, std::ostream& diagnostics);

  explicit CallbackListener(net::asio::any_io_executor executor);

 private:
  void close();

  net::tcp::acceptor acceptor_;
  net::asio::steady_timer deadline_;
  std::shared_ptr<net::tcp::socket> reading_;
  bool timed_out_ = false;
  unsigned short port_ = 0;
};

// Writes `response` and closes the connection; a failed write changes nothing.
net::awaitable<void> answer_and_close(net::tcp::socket& connection, const std::string& response);

}  // namespace glimmet::host::auth
