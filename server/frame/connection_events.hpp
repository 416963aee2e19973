#pragma once
// The event stream of one request on its connection: a chunked
// text/event-stream answer written event by event, and a watch on the socket
// that notices the caller closing it while the endpoint still works.

#include <memory>

#include "core/net/http_client.hpp"
#include "server/frame/config.hpp"
#include "server/frame/event_stream.hpp"
#include "server/frame/exchange.hpp"

namespace glimmet::server {

class ConnectionEvents final : public EventStream {
 public:
  // `cors` are the headers every answer of this request carries.
  ConnectionEvents(net::beast::tcp_stream& stream, const Header& head, const net::Headers& cors,
                   bool keep_alive, const ServerConfig& config,
                   const net::asio::any_io_executor& executor);
  ~ConnectionEvents() override;
  ConnectionEvents(const ConnectionEvents&) = delete;
  ConnectionEvents& operator=(const ConnectionEvents&) = delete;

  void set_status(int status) override;
  bool started() const override { return started_; }
  net::awaitable<bool> send(std::string_view event, std::string_view data) override;
  void on_gone(std::function<void()> stop) override;
  bool gone() const override;

  int status() const { return status_; }
  // Ends the answer; false when the connection cannot carry another request.
  net::awaitable<bool> finish();

 private:
  struct Watch;
  net::awaitable<bool> write(std::string text);
  void watch();

  net::beast::tcp_stream& stream_;
  const Header& head_;
  const net::Headers& cors_;
  bool keep_alive_;
  const ServerConfig& config_;
  net::asio::any_io_executor executor_;
  bool chunked_;
  int status_ = 200;
  bool started_ = false;
  bool broken_ = false;
  std::shared_ptr<Watch> watch_;
};

}  // namespace glimmet::server
