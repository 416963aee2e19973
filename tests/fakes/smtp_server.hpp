#pragma once
// A small SMTP server on 127.0.0.1 (RFC 5321 without TLS): EHLO, AUTH PLAIN
// and LOGIN against one account, MAIL, RCPT, DATA, RSET, NOOP, QUIT. It keeps
// every accepted message for the test to read.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace glimmet::fakes {

struct ReceivedMail {
  std::string user;  // the authenticated account
  std::string from;
  std::vector<std::string> to;
  std::string data;  // the message as sent, dot-stuffing undone, CRLF line ends

  // The value of the first header of that name, unfolded.
  std::string header(std::string_view name) const;
  std::vector<std::string> header_names() const;
  std::string body() const;  // after the blank line
};

class FakeSmtpServer {
 public:
  FakeSmtpServer(std::string user, std::string password);
  ~FakeSmtpServer();
  FakeSmtpServer(const FakeSmtpServer&) = delete;
  FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

  std::string url() const;  // smtp://127.0.0.1:<port>
  std::vector<ReceivedMail> messages() const;
  // The messages once there are at least `count` (or the bound has passed).
  std::vector<ReceivedMail> wait_for_messages(
      std::size_t count, std::chrono::milliseconds bound = std::chrono::seconds(30)) const;

  struct Impl;  // the session code beside it needs to see it

 private:
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
};

}  // namespace glimmet::fakes
