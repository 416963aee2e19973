#include "server/frame/connection_events.hpp"

#include <sys/socket.h>

#include <boost/asio/bind_executor.hpp>

#include "server/frame/page_policy.hpp"

namespace glimmet::server {
using namespace glimmet::net;

// Shared with the pending wait on the socket, which may complete after the
// stream has ended (it then only sees `alive` false).
struct ConnectionEvents::Watch {
  bool alive = true;
  bool waiting = false;
  bool gone = false;
  std::function<void()> stop;
};

ConnectionEvents::ConnectionEvents(beast::tcp_stream& stream, const Header& head,
                                   const Headers& cors, bool keep_alive, const ServerConfig& config,
                                   const asio::any_io_executor& executor)
    : stream_(stream),
      head_(head),
      cors_(cors),
      keep_alive_(keep_alive),
      config_(config),
      executor_(executor),
      chunked_(head.version() >= 11),
      watch_(std::make_shared<Watch>()) {}

ConnectionEvents::~ConnectionEvents() {
  watch_->alive = false;
  if (watch_->waiting) {
    boost::system::error_code ec;
    stream_.socket().cancel(ec);
  }
}

void ConnectionEvents::set_status(int status) {
  if (!started_) status_ = status;
}

bool ConnectionEvents::gone() const { return watch_->gone || broken_; }

void ConnectionEvents::on_gone(std::function<void()> stop) {
  if (gone() && stop) {
    stop();
    return;
  }
  watch_->stop = std::move(stop);
  if (watch_->stop && !watch_->waiting) watch();
}

void ConnectionEvents::watch() {
  auto& socket = stream_.socket();
  watch_->waiting = true;
  // Bound to the connection's strand, like everything else it touches.
  socket.async_wait(
      tcp::socket::wait_read,
      asio::bind_executor(executor_, [watch = watch_, &socket](boost::system::error_code ec) {
        watch->waiting = false;
        if (!watch->alive || ec == asio::error::operation_aborted) return;
        if (!ec) {
          char byte;
          const auto n = ::recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
          if (n > 0) return;  // the next request, sent early: the caller is still there
          if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        }
        watch->gone = true;
        if (auto stop = std::exchange(watch->stop, {})) stop();
      }));
}

awaitable<bool> ConnectionEvents::write(std::string text) {
  boost::system::error_code ec;
  stream_.expires_after(config_.write_timeout);
  if (chunked_) {
    co_await asio::async_write(stream_, http::make_chunk(asio::buffer(text)),
                               asio::redirect_error(asio::use_awaitable, ec));
  } else {
    co_await asio::async_write(stream_, asio::buffer(text),
                               asio::redirect_error(asio::use_awaitable, ec));
  }
  stream_.expires_never();
  if (ec) {
    broken_ = true;
    if (auto stop = std::exchange(watch_->stop, {})) stop();
  }
  co_return !ec;
}

awaitable<bool> ConnectionEvents::send(std::string_view event, std::string_view data) {
  if (gone()) co_return false;
  if (!started_) {
    started_ = true;
    http::response<http::empty_body> res{static_cast<http::status>(status_), head_.version()};
    for (const auto& [name, value] : security_headers()) res.set(name, value);
    for (const auto& [name, value] : cors_) res.set(name, value);
    res.set(http::field::content_type, "text/event-stream; charset=utf-8");
    res.set(http::field::cache_control, "no-cache");
    // Proxies in front of the service pass each event on at once.
    res.set("X-Accel-Buffering", "no");
    if (chunked_) res.chunked(true);
    res.keep_alive(keep_alive_ && chunked_);
    http::response_serializer<http::empty_body> serializer{res};
    boost::system::error_code ec;
    stream_.expires_after(config_.write_timeout);
    co_await http::async_write_header(stream_, serializer,
                                      asio::redirect_error(asio::use_awaitable, ec));
    stream_.expires_never();
    if (ec) {
      broken_ = true;
      co_return false;
    }
  }
  std::string text = "event: ";
  text.append(event).append("\n");
  while (true) {
    const auto line_end = data.find('\n');
    text.append("data: ").append(data.substr(0, line_end)).append("\n");
    if (line_end == std::string_view::npos) break;
    data.remove_prefix(line_end + 1);
  }
  text.append("\n");
  co_return co_await write(std::move(text));
}

awaitable<bool> ConnectionEvents::finish() {
  on_gone({});
  if (!started_ || gone()) co_return false;
  if (!chunked_) co_return false;  // the body ends with the connection
  boost::system::error_code ec;
  stream_.expires_after(config_.write_timeout);
  co_await asio::async_write(stream_, http::make_chunk_last(),
                             asio::redirect_error(asio::use_awaitable, ec));
  co_return !ec && keep_alive_;
}

}  // namespace glimmet::server
