/*
 * Accepts local connections one at a time and turns the first request that is not an icon request
 * into an authorization code or a failure text. Calls go in the order open, redirect_uri,
 * start_deadline, wait_for_callback, and the caller keeps the shared pointer until the wait
 * returns. The timer and the waiting coroutine share timed_out_ and reading_ without a lock, so
 * they must not run at the same time. A code leaves with its connection still open, and the caller
 * finishes it with answer_and_close.
 */
#include "auth/callback_listener.hpp"

#include "auth/callback_pages.hpp"
#include "auth/callback_request.hpp"
#include "auth/sign_in_failure.hpp"

namespace glimmet::host::auth {

namespace {

namespace asio = net::asio;
using core::Failure;
using Taken = core::Result<TakenCallback, std::string>;

constexpr std::size_t kReceiveBufferBytes = 8192;

// Errors are dropped because the peer may already have gone. Closing also aborts a read still
// pending on the socket, which is how the deadline interrupts one.
void close_quietly(net::tcp::socket& socket) {
  boost::system::error_code ignored;
  socket.shutdown(net::tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
}

}  // namespace

CallbackListener::CallbackListener(asio::any_io_executor executor)
    : acceptor_(executor), deadline_(executor) {}

core::Result<std::shared_ptr<CallbackListener>, std::string> CallbackListener::open(
    asio::any_io_executor executor) {
  auto listener = std::make_shared<CallbackListener>(executor);
  boost::system::error_code ec;
  // Port 0 lets the system choose, so the real port is known only from local_endpoint after the
  // bind.
  net::tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), 0);
  listener->acceptor_.open(loopback.protocol(), ec);
  if (!ec) listener->acceptor_.bind(loopback, ec);
  // From here the system queues connections, so a redirect that arrives before wait_for_callback
  // starts accepting is not lost.
  if (!ec) listener->acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec)
    return Failure{plain_failure("listener-failed",
                                 "Glimmet Den could not start its local authentication callback.")};
  auto endpoint = listener->acceptor_.local_endpoint(ec);
  if (ec || endpoint.port() == 0)
    return Failure{
        plain_failure("listener-failed", "Glimmet Den could not determine its callback address.")};
  listener->port_ = endpoint.port();
  return listener;
}

std::string CallbackListener::redirect_uri() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void CallbackListener::start_deadline(std::chrono::milliseconds wait) {
  deadline_.expires_after(wait);
  // The handler holds a weak pointer, so a pending timer does not keep an abandoned listener
  // alive. A cancelled or restarted timer arrives with ec set and does nothing.
  deadline_.async_wait([weak = weak_from_this()](const boost::system::error_code& ec) {
    auto self = weak.lock();
    if (ec || !self) return;
    self->timed_out_ = true;
    self->close();
  });
}

void CallbackListener::close() {
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  if (reading_) close_quietly(*reading_);
}

net::awaitable<void> answer_and_close(net::tcp::socket& connection, const std::string& response) {
  boost::system::error_code ec;
  co_await asio::async_write(connection, asio::buffer(response),
                             asio::redirect_error(asio::use_awaitable, ec));
  close_quietly(connection);
}

net::awaitable<Taken> CallbackListener::wait_for_callback(const std::string& state,
                                                          std::ostream& diagnostics) {
  // Whatever ends the wait, the listener goes and the clock stops.
  struct EndOfWait {
    CallbackListener& listener;
    ~EndOfWait() {
      boost::system::error_code ignored;
      listener.acceptor_.close(ignored);
      listener.deadline_.cancel();
      listener.reading_.reset();
    }
  } end_of_wait{*this};

  const auto timeout = plain_failure("timeout", "Google sign-in timed out. Please try again.");
  const auto failure_page = result_page_response(false);
  const auto not_found = not_found_response();
  std::string buffer(kReceiveBufferBytes, '\0');
  for (;;) {
    auto connection = std::make_shared<net::tcp::socket>(acceptor_.get_executor());
    boost::system::error_code ec;
    co_await acceptor_.async_accept(*connection, asio::redirect_error(asio::use_awaitable, ec));
    // The flag is tested before ec: the deadline closes the acceptor, which shows up as an accept
    // error and would otherwise be reported as callback-failed instead of timeout.
    if (timed_out_) co_return Failure{timeout};
    if (ec)
      co_return Failure{plain_failure("callback-failed",
                                      "The local authentication callback could not be received.")};

    // The deadline closes only the connection named in reading_. It is cleared after the read, so
    // running out of time does not cut off an answer being written.
    reading_ = connection;
    auto received = co_await connection->async_read_some(
        asio::buffer(buffer), asio::redirect_error(asio::use_awaitable, ec));
    reading_.reset();
    if (timed_out_) co_return Failure{timeout};
    // A peer that closes without sending has sent an empty request.
    if (ec && ec != asio::error::eof) {
      close_quietly(*connection);
      co_return Failure{
          plain_failure("callback-failed", "The local authentication response could not be read.")};
    }

    // The buffer is reused, so only the received bytes count: after a 400-byte icon request, a
    // 300-byte callback leaves 100 stale bytes behind it.
    auto outcome = read_callback_request(std::string_view(buffer.data(), received), state);
    switch (outcome.kind) {
      case CallbackKind::favicon: {
        auto answering = answer_and_close(*connection, not_found);
        co_await std::move(answering);
        if (timed_out_) co_return Failure{timeout};
        continue;
      }
      case CallbackKind::invalid_address:
        close_quietly(*connection);
        co_return Failure{
            plain_failure("invalid-response", "Google returned an invalid callback.")};
      case CallbackKind::invalid_state: {
        auto answering = answer_and_close(*connection, failure_page);
        co_await std::move(answering);
        co_return Failure{
            plain_failure("invalid-state", "The authentication response could not be verified.")};
      }
      case CallbackKind::oauth_error: {
        auto answering = answer_and_close(*connection, failure_page);
        co_await std::move(answering);
        diagnostics << "Google OAuth error: " << outcome.oauth_error;
        if (!outcome.oauth_error_description.empty())
          diagnostics << " (" << outcome.oauth_error_description << ")";
        diagnostics << std::endl;
        co_return Failure{oauth_failure(outcome.oauth_error, outcome.oauth_error_description)};
      }
      case CallbackKind::missing_code:
        close_quietly(*connection);
        co_return Failure{
            plain_failure("missing-code", "Google did not return an authorization code.")};
      case CallbackKind::code:
        // The connection is moved out unanswered, since the result page depends on the exchange
        // that follows. EndOfWait closes the acceptor, not this socket.
        co_return TakenCallback{std::move(outcome.code), std::move(connection)};
    }
  }
}

}  // namespace glimmet::host::auth
