#pragma once
// Password reset by mail: a request sends a single-use, time-limited link to
// the address when an account holds it (the answer is the same either way),
// and the link's code sets a new password once, ending every session of the
// account. Only the SHA-256 of a code is stored.

#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "cloud/auth/rate_limiter.hpp"
#include "cloud/storage/run_on.hpp"
#include "cloud/storage/storage.hpp"
#include "server/mail/mail_transport.hpp"

namespace glimmet::cloud::auth {

struct PasswordResetSettings {
  // The page the link opens; the code follows as "#oobCode=<code>". Empty:
  // the service's own http://localhost:<port>/reset-password once it listens.
  std::string page_url;
  std::chrono::seconds lifetime{3600};
  // Requests per address, and per client address when one is known.
  std::size_t per_address = 3;
  std::size_t per_client = 10;
  std::chrono::seconds window{3600};
  server::MailSettings mail;
};

class PasswordReset {
 public:
  // `forgive` is told the address whose password was reset, so that the
  // failed sign-ins on it stop counting against anyone.
  using Forgive = std::function<net::awaitable<void>(std::string email)>;
  PasswordReset(storage::Storage& storage, PasswordResetSettings settings, Forgive forgive);
  ~PasswordReset();
  PasswordReset(const PasswordReset&) = delete;
  PasswordReset& operator=(const PasswordReset&) = delete;

  // Checks the address and the limits, then answers at once; looking the
  // address up and sending the mail happen afterwards, so neither the answer
  // nor its time tells whether an account holds the address.
  net::awaitable<void> request(std::string email, std::optional<std::string> client);
  // The address of the account a valid code belongs to.
  net::awaitable<std::string> verify(std::string code);
  // Sets the new password and uses the code up; answers the account's address.
  net::awaitable<std::string> confirm(std::string code, std::string new_password);

  const PasswordResetSettings& settings() const { return settings_; }

 private:
  net::awaitable<void> deliver(std::string email);

  storage::Storage& storage_;
  const PasswordResetSettings settings_;
  Forgive forgive_;
  server::MailTransport mail_;
  RateLimiter per_address_;
  RateLimiter per_client_;
  // Mail (blocking SMTP) and Argon2id run here, off the server threads.
  boost::asio::thread_pool work_{1};
};

// The hash a code is stored under.
std::string reset_code_hash(std::string_view code);

}  // namespace glimmet::cloud::auth
