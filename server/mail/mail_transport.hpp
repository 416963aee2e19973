#pragma once
// Outgoing mail over SMTP (libcurl): implicit TLS for smtps:// addresses,
// STARTTLS required for smtp:// ones unless plain text is allowed explicitly
// (a loopback test server). The account is fixed when the service starts.

#include <optional>
#include <string>
#include <vector>

namespace glimmet::server {

struct MailSettings {
  std::string url = "smtps://smtp.gmail.com:465";
  std::string user;      // also the sender
  std::string password;  // an application password
  bool allow_plaintext = false;
  long timeout_seconds = 30;

  // SMTP_URL, GMAIL_USER, GMAIL_APP_PASSWORD, SMTP_ALLOW_PLAINTEXT.
  static MailSettings from_env();
};

struct MailMessage {
  std::string from;
  std::string to;
  std::string subject;
  std::string text;
};

// Header values as they go on the wire: CR, LF and other control characters
// removed, so a value can never start a header of its own.
std::string header_value(std::string_view text);

// The whole RFC 5322 message with CRLF line ends.
std::string format_message(const MailMessage& message);

class MailTransport {
 public:
  explicit MailTransport(MailSettings settings);
  // Blocking: call it from a worker thread. nullopt on success, else the reason.
  std::optional<std::string> send(const MailMessage& message) const;
  const std::string& sender() const { return settings_.user; }

 private:
  MailSettings settings_;
};

}  // namespace glimmet::server
