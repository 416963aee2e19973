/*
 * Builds a plain-text message and hands it to an SMTP server through libcurl, with a fresh session
 * for each call. MailTransport::send checks the cleaned addresses, formats the message, then
 * blocks while libcurl pulls the bytes through read_chunk. Header values pass through header_value
 * or address before they are joined into the text, so line breaks in them are gone by then.
 * Concurrent sends share nothing of the transport but its settings, which send only reads.
 */
#include "server/mail/mail_transport.hpp"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>

#include "core/base64.hpp"
#include "core/env.hpp"

namespace glimmet::server {
namespace {

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Upload {
  std::string_view rest;
};

// libcurl calls this again and again for the next piece. What was handed over is cut off the front
// of the view, and returning 0 ends the upload: with 10 bytes left and room for 4 it returns 4, 4,
// 2, then 0.
size_t read_chunk(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  const auto n = std::min(size * count, upload->rest.size());
  std::memcpy(buffer, upload->rest.data(), n);
  upload->rest.remove_prefix(n);
  return n;
}

bool is_ascii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// RFC 2047 encoded word for text that is not plain ASCII.
std::string encoded_header(std::string_view text) {
  if (is_ascii(text)) return std::string(text);
  return "=?UTF-8?B?" + core::base64_encode(text) + "?=";
}

// Callers add the angle brackets themselves, so brackets, spaces and commas are dropped here. A
// display name would be fused with the address, not cut off, so pass a bare address.
std::string address(std::string_view text) {
  std::string out;
  for (char c : header_value(text))
    if (c != '<' && c != '>' && c != ' ' && c != ',') out += c;
  return out;
}

std::string rfc5322_date() {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return text;
}

}  // namespace

MailSettings MailSettings::from_env() {
  MailSettings settings;
  settings.url = core::env_or("SMTP_URL", settings.url);
  settings.user = core::env_or("GMAIL_USER", "");
  settings.password = core::env_or("GMAIL_APP_PASSWORD", "");
  settings.allow_plaintext = core::env_or("SMTP_ALLOW_PLAINTEXT", "") == "true";
  if (const auto timeout = core::env_value("SMTP_TIMEOUT_SECONDS")) {
    // Text that doesn't start with a number gives 0, and zero or less keeps the default, because
    // libcurl takes 0 as no time limit.
    const long seconds = std::strtol(timeout->c_str(), nullptr, 10);
    if (seconds > 0) settings.timeout_seconds = seconds;
  }
  return settings;
}

std::string header_value(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The unsigned cast keeps the bytes of UTF-8 characters, which would compare as negative where
  // char is signed.
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
  return out;
}

std::string format_message(const MailMessage& message) {
  std::random_device random;
  std::string text;
  text += "Date: " + rfc5322_date() + "\r\n";
  text += "From: <" + address(message.from) + ">\r\n";
  text += "To: <" + address(message.to) + ">\r\n";
  text += "Subject: " + encoded_header(header_value(message.subject)) + "\r\n";
  text += "Message-ID: <" + std::to_string(random()) + std::to_string(random()) + "." +
          address(message.from) + ">\r\n";
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: text/plain; charset=UTF-8\r\n";
  text += "Content-Transfer-Encoding: 8bit\r\n\r\n";
  for (std::size_t i = 0; i < message.text.size(); ++i) {
    const char c = message.text[i];
    // The line feed alone writes the pair, so "a\r\nb" and "a\nb" give the same bytes.
    if (c == '\r') continue;
    if (c == '\n') {
      text += "\r\n";
    } else {
      text += c;
    }
  }
  text += "\r\n";
  return text;
}

MailTransport::MailTransport(MailSettings settings) : settings_(std::move(settings)) {}

std::optional<std::string> MailTransport::send(const MailMessage& message) const {
  // Tested after cleaning, so a value such as "<>" counts as missing too.
  if (address(message.from).empty()) return "no sender configured (GMAIL_USER)";
  if (address(message.to).empty()) return "no recipient configured (FEEDBACK_EMAIL)";

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return "cannot start a mail session";
  const auto from = "<" + address(message.from) + ">";
  // libcurl keeps a pointer to this list, not a copy, so it must live until the transfer ends. The
  // same holds for upload and for the payload it views.
  std::unique_ptr<curl_slist, SlistDeleter> recipients(
      curl_slist_append(nullptr, ("<" + address(message.to) + ">").c_str()));
  const auto payload = format_message(message);
  Upload upload{payload};

  auto* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, settings_.url.c_str());
  if (!settings_.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.c_str());
  }
  // TRY goes on in plain text when the server offers no TLS; ALL fails the transfer instead.
  curl_easy_setopt(c, CURLOPT_USE_SSL,
                   static_cast<long>(settings_.allow_plaintext ? CURLUSESSL_TRY : CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, read_chunk);
  curl_easy_setopt(c, CURLOPT_READDATA, &upload);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, settings_.timeout_seconds);
  // Keeps libcurl from using signals for its timeouts, which would be unsafe in a process with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  const auto result = curl_easy_perform(c);
  if (result != CURLE_OK) return curl_easy_strerror(result);
  return std::nullopt;
}

}  // namespace glimmet::server
