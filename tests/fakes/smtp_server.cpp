/*
 * Holds SMTP conversations on one background thread and collects the mail for the test thread. The
 * constructor spawns an accept loop on the io_context of Impl, and each accepted socket gets its
 * own session coroutine. A session answers command by command and, after DATA, appends the mail to
 * the shared list under the mutex and wakes waiters. The test reads copies of that list, and
 * ReceivedMail parses its stored text on demand.
 */
#include "tests/fakes/smtp_server.hpp"

#include <strings.h>

#include <condition_variable>
#include <optional>

#include "core/base64.hpp"
#include "core/net/asio.hpp"
// clang-format off
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
// clang-format on

namespace glimmet::fakes {
using namespace glimmet::net;

struct FakeSmtpServer::Impl {
  std::string user, password;
  asio::io_context io{1};
  // Port 0 lets the system pick a free port, which url() reads back from the acceptor.
  tcp::acceptor acceptor{io, {asio::ip::make_address("127.0.0.1"), 0}};
  // Guards messages, which the io thread appends to and the test thread copies; mutable so that
  // const readers can lock it.
  mutable std::mutex mutex;
  std::condition_variable arrived;
  std::vector<ReceivedMail> messages;
};

namespace {

// SMTP verbs are case-insensitive. The length check comes first so that the comparison stays
// within the line.
bool starts_with_word(const std::string& line, std::string_view word) {
  return line.size() >= word.size() && strncasecmp(line.data(), word.data(), word.size()) == 0;
}

// Takes the text between the brackets and ignores parameters after them: "MAIL FROM:<ann> SIZE=9"
// has them at 10 and 14, so 3 characters, "ann", are returned. Without a bracket pair, or for
// "<>", the result is empty.
std::string angle_address(const std::string& line) {
  const auto open = line.find('<');
  const auto close = line.find('>', open);
  if (open == std::string::npos || close == std::string::npos) return {};
  return line.substr(open + 1, close - open - 1);
}

// One client's conversation from greeting to QUIT or a broken connection. Errors land in the
// shared ec instead of being thrown, so a client that hangs up just ends its own coroutine.
awaitable<void> session(tcp::socket socket, FakeSmtpServer::Impl* impl) {
  asio::streambuf buffer;
  boost::system::error_code ec;
  // The text is taken by value, so it lives in the coroutine's frame until the write has finished.
  auto say = [&](std::string text) -> awaitable<void> {
    text += "\r\n";
    co_await asio::async_write(socket, asio::buffer(text),
                               asio::redirect_error(asio::use_awaitable, ec));
  };
  auto line = [&]() -> awaitable<std::optional<std::string>> {
    // A read may bring in more than one line; n counts up to and including the first CRLF, and the
    // rest stays in the buffer for the next call.
    const auto n = co_await asio::async_read_until(socket, buffer, "\r\n",
                                                   asio::redirect_error(asio::use_awaitable, ec));
    if (ec) co_return std::nullopt;
    std::string text(asio::buffers_begin(buffer.data()), asio::buffers_begin(buffer.data()) + n);
    buffer.consume(n);
    co_return text.substr(0, text.size() - 2);
  };

  ReceivedMail mail;
  std::string authenticated;
  co_await say("220 fake-smtp ESMTP ready");
  while (auto command = co_await line()) {
    const auto& c = *command;
    if (starts_with_word(c, "EHLO") || starts_with_word(c, "HELO")) {
      // A hyphen after the code announces another line of the same reply; the last line has a
      // space instead, and say() adds its CRLF.
      co_await say(
          "250-fake-smtp greets you\r\n250-AUTH PLAIN LOGIN\r\n250-8BITMIME\r\n250 SIZE 10485760");
    } else if (starts_with_word(c, "AUTH PLAIN")) {
      // "AUTH PLAIN " is 11 characters, so anything beyond is the initial response. Without one,
      // an empty 334 challenge asks for it on the next line.
      auto encoded = c.size() > 11 ? c.substr(11) : std::string();
      if (encoded.empty()) {
        co_await say("334 ");
        encoded = (co_await line()).value_or("");
      }
      const auto decoded = core::base64_decode(encoded).value_or("");
      // authzid \0 authcid \0 password
      const auto first = decoded.find('\0');
      // If the first NUL is missing, first + 1 wraps to 0 and this search finds nothing either,
      // which leaves both user and password empty.
      const auto second = decoded.find('\0', first + 1);
      const auto user =
          first == std::string::npos ? "" : decoded.substr(first + 1, second - first - 1);
      const auto password = second == std::string::npos ? "" : decoded.substr(second + 1);
      if (user == impl->user && password == impl->password) {
        // A non-empty name here is what lets MAIL FROM through; after a refused login the session
        // goes on and the client may try again.
        authenticated = user;
        co_await say("235 2.7.0 Authentication successful");
      } else {
        co_await say("535 5.7.8 Username and Password not accepted");
      }
    } else if (starts_with_word(c, "AUTH LOGIN")) {
      // The user name may come with the command (an initial response).
      auto encoded_user = c.size() > 11 ? c.substr(11) : std::string();
      if (encoded_user.empty()) {
        co_await say("334 VXNlcm5hbWU6");
        encoded_user = (co_await line()).value_or("");
      }
      const auto user = core::base64_decode(encoded_user).value_or("");
      co_await say("334 UGFzc3dvcmQ6");
      const auto password = core::base64_decode((co_await line()).value_or("")).value_or("");
      if (user == impl->user && password == impl->password) {
        authenticated = user;
        co_await say("235 2.7.0 Authentication successful");
      } else {
        co_await say("535 5.7.8 Username and Password not accepted");
      }
    } else if (starts_with_word(c, "MAIL FROM:")) {
      if (authenticated.empty()) {
        co_await say("530 5.7.0 Authentication Required");
        continue;
      }
      // Replaces the whole envelope, so recipients of an earlier message on this connection don't
      // carry over to the next one.
      mail = {authenticated, angle_address(c), {}, {}};
      co_await say("250 2.1.0 OK");
    } else if (starts_with_word(c, "RCPT TO:")) {
      mail.to.push_back(angle_address(c));
      co_await say("250 2.1.5 OK");
    } else if (starts_with_word(c, "DATA")) {
      co_await say("354 Go ahead");
      std::string data;
      while (auto text = co_await line()) {
        if (*text == ".") break;
        // Undoes dot-stuffing: a sent line "..x" is stored as ".x", while a lone "." has already
        // ended the loop. The CRLF that line() removed is put back.
        data += (text->starts_with("..") ? text->substr(1) : *text) + "\r\n";
      }
      mail.data = std::move(data);
      {
        // The block releases the lock before the co_await below. Storing comes before the 250
        // reply, so a client that has seen the reply can count on messages() holding the mail.
        std::lock_guard lock(impl->mutex);
        impl->messages.push_back(mail);
        impl->arrived.notify_all();
      }
      co_await say("250 2.0.0 OK queued");
    } else if (starts_with_word(c, "RSET") || starts_with_word(c, "NOOP")) {
      co_await say("250 2.0.0 OK");
    } else if (starts_with_word(c, "QUIT")) {
      co_await say("221 2.0.0 closing connection");
      break;
    } else {
      co_await say("502 5.5.1 Unrecognized command");
    }
    if (ec) break;
  }
}

}  // namespace

// Walks the header lines up to the blank one and returns the first match, or an empty string if
// there is none.
std::string ReceivedMail::header(std::string_view name) const {
  std::size_t at = 0;
  while (at < data.size()) {
    const auto end = data.find("\r\n", at);
    if (end == at || end == std::string::npos) break;  // the blank line ends the headers
    const std::string_view line(data.data() + at, end - at);
    const auto colon = line.find(':');
    // Requiring the colon right at the name's length rules out longer names: for "To", a line
    // "Topic: x" has its colon at 5, not 2.
    if (colon == name.size() && strncasecmp(line.data(), name.data(), name.size()) == 0) {
      std::string value(line.substr(colon + 1));
      auto next = end + 2;
      // Lines that start with a space or tab continue the value and keep that character: "Subject:
      // Hi" followed by " there" gives "Hi there" once the leading space is trimmed.
      while (next < data.size() && (data[next] == ' ' || data[next] == '\t')) {
        const auto folded_end = data.find("\r\n", next);
        value += data.substr(next, folded_end - next);
        next = folded_end + 2;
      }
      return std::string(value.substr(value.find_first_not_of(' ') == std::string::npos
                                          ? value.size()
                                          : value.find_first_not_of(' ')));
    }
    at = end + 2;
  }
  return {};
}

// Names come in message order with repeats kept; continuation lines are skipped because they carry
// no name of their own.
std::vector<std::string> ReceivedMail::header_names() const {
  std::vector<std::string> names;
  std::size_t at = 0;
  while (at < data.size()) {
    const auto end = data.find("\r\n", at);
    if (end == at || end == std::string::npos) break;
    if (data[at] != ' ' && data[at] != '\t')
      names.push_back(data.substr(at, data.find(':', at) - at));
    at = end + 2;
  }
  return names;
}

std::string ReceivedMail::body() const {
  const auto blank = data.find("\r\n\r\n");
  return blank == std::string::npos ? std::string() : data.substr(blank + 4);
}

FakeSmtpServer::FakeSmtpServer(std::string user, std::string password)
    : impl_(std::make_unique<Impl>()) {
  // The account is set before the thread starts, so sessions can read it without the lock.
  impl_->user = std::move(user);
  impl_->password = std::move(password);
  asio::co_spawn(
      impl_->io,
      [impl = impl_.get()]() -> awaitable<void> {
        for (;;) {
          auto socket = co_await impl->acceptor.async_accept(asio::use_awaitable);
          asio::co_spawn(impl->io, session(std::move(socket), impl), asio::detached);
        }
      },
      asio::detached);
  // The acceptor has been listening since Impl was built, so a client may connect as soon as the
  // constructor returns.
  thread_ = std::thread([this] { impl_->io.run(); });
}

FakeSmtpServer::~FakeSmtpServer() {
  // Makes run() return even with sessions still open; the join then ensures that the thread no
  // longer uses Impl when it is destroyed.
  impl_->io.stop();
  thread_.join();
}

std::string FakeSmtpServer::url() const {
  return "smtp://127.0.0.1:" + std::to_string(impl_->acceptor.local_endpoint().port());
}

std::vector<ReceivedMail> FakeSmtpServer::wait_for_messages(std::size_t count,
                                                            std::chrono::milliseconds bound) const {
  std::unique_lock lock(impl_->mutex);
  // Running out of time is not an error here: the caller gets what has arrived so far and has to
  // check the size.
  impl_->arrived.wait_for(lock, bound, [&] { return impl_->messages.size() >= count; });
  return impl_->messages;
}

std::vector<ReceivedMail> FakeSmtpServer::messages() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->messages;
}

}  // namespace glimmet::fakes
