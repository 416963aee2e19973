#include "cloud/auth/password_reset.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "cloud/auth/accounts.hpp"
#include "cloud/auth/auth_service.hpp"
#include "cloud/auth/passwords.hpp"
#include "cloud/auth/tokens.hpp"
#include "cloud/errors.hpp"
#include "core/sha256.hpp"

namespace glimmet::cloud::auth {
namespace {

constexpr std::size_t kMaxCodeBytes = 128;
constexpr const char* kProduct = "The Glimmet Den";

CloudError invalid_code() {
  return auth_error(400, "invalid-action-code",
                    "The action code is invalid. This can happen if the code is malformed, "
                    "expired, or has already been used.");
}

CloudError expired_code() {
  return auth_error(400, "expired-action-code", "The action code has expired.");
}

struct PendingReset {
  std::string uid;
  std::int64_t expires_at = 0;
};

std::optional<PendingReset> find_reset(storage::Connection& db, const std::string& hash) {
  auto statement = db.prepare("SELECT uid, expires_at FROM password_resets WHERE code_hash = ?1");
  statement.bind(1, hash);
  if (!statement.step()) return std::nullopt;
  return PendingReset{std::string(statement.text(0)), statement.integer(1)};
}

// The account a code stands for, or why the code is refused.
PendingReset usable_reset(storage::Connection& db, const std::string& hash) {
  auto reset = find_reset(db, hash);
  if (!reset) throw invalid_code();
  if (unix_now() >= reset->expires_at) throw expired_code();
  return *reset;
}

std::string checked_code(const std::string& code) {
  if (code.empty() || code.size() > kMaxCodeBytes) throw invalid_code();
  return reset_code_hash(code);
}

server::MailMessage reset_mail(const std::string& from, const std::string& to,
                               const std::string& link, std::chrono::seconds lifetime) {
  const auto minutes = std::to_string(std::max<std::int64_t>(1, lifetime.count() / 60));
  return {from, to, std::string("Reset your password for ") + kProduct,
          "Hello,\n\n"
          "Follow this link to choose a new password for your " +
              std::string(kProduct) + " account " + to + ":\n\n" + link +
              "\n\n"
              "The link works once and for " +
              minutes +
              " minutes. Signing in with the new password ends every other session of "
              "the account.\n\n"
              "If you did not ask to reset your password, you can ignore this mail: your "
              "password stays as it is.\n\n" +
              kProduct + "\n"};
}

}  // namespace

std::string reset_code_hash(std::string_view code) { return core::sha256_hex(code); }

PasswordReset::PasswordReset(storage::Database& database, PasswordResetSettings settings,
                             std::function<void(const std::string& email)> forgive)
    : database_(database),
      settings_(std::move(settings)),
      forgive_(std::move(forgive)),
      mail_(settings_.mail),
      per_address_(settings_.per_address, settings_.window),
      per_client_(settings_.per_client, settings_.window) {}

PasswordReset::~PasswordReset() { work_.join(); }

net::awaitable<void> PasswordReset::request(std::string email_in,
                                            std::optional<std::string> client_in) {
  const auto email = normalize_email(email_in);
  const auto client = std::move(client_in);
  if (mail_.sender().empty() || settings_.page_url.empty())
    throw auth_error(503, "operation-not-allowed",
                     "Password reset by e-mail is not set up for this service.");
  // Counted for every address alike, known or not, so a refusal tells nothing.
  const auto address_key = "reset:" + email;
  const auto client_key = client ? "reset-client:" + *client : std::string();
  if (per_address_.blocked(address_key) || (client && per_client_.blocked(client_key)))
    throw auth_error(429, "too-many-requests",
                     "We have blocked all requests from this device due to unusual activity. "
                     "Try again later.");
  per_address_.record_failure(address_key);
  if (client) per_client_.record_failure(client_key);

  auto executor = co_await net::asio::this_coro::executor;
  net::asio::co_spawn(executor, deliver(email), net::asio::detached);
}

net::awaitable<void> PasswordReset::deliver(std::string email_in) {
  const auto email = std::move(email_in);
  try {
    const auto code = Tokens::new_refresh_token();
    const auto expires_at = unix_now() + settings_.lifetime.count();
    auto pending_write = database_.write([email, hash = reset_code_hash(code),
                                          expires_at](storage::Connection& db) {
      storage::Transaction transaction(db, true);
      db.prepare("DELETE FROM password_resets WHERE expires_at <= ?1").bind(1, unix_now()).run();
      auto account = find_account_by_email(db, email);
      if (!account || account->anonymous) return false;
      // Only the newest link of an account works.
      db.prepare("DELETE FROM password_resets WHERE uid = ?1").bind(1, account->uid).run();
      db.prepare("INSERT INTO password_resets(code_hash, uid, expires_at) VALUES (?1, ?2, ?3)")
          .bind(1, hash)
          .bind(2, account->uid)
          .bind(3, expires_at)
          .run();
      transaction.commit();
      return true;
    });
    const bool stored = co_await std::move(pending_write);
    if (!stored) co_return;

    auto message = reset_mail(mail_.sender(), email, settings_.page_url + "#oobCode=" + code,
                              settings_.lifetime);
    auto sending = storage::run_on<std::optional<std::string>>(
        work_, [this, message = std::move(message)] { return mail_.send(message); });
    const auto failure = co_await std::move(sending);
    if (failure) spdlog::warn("[cloud] a password reset mail could not be sent: {}", *failure);
  } catch (const std::exception& error) {
    spdlog::error("[cloud] a password reset could not be prepared: {}", error.what());
  }
}

net::awaitable<std::string> PasswordReset::verify(std::string code_in) {
  const auto hash = checked_code(code_in);
  auto pending_read = database_.read([hash](storage::Connection& db) {
    auto account = find_account(db, usable_reset(db, hash).uid);
    if (!account || !account->email) throw invalid_code();
    return *account->email;
  });
  co_return co_await std::move(pending_read);
}

net::awaitable<std::string> PasswordReset::confirm(std::string code_in, std::string password_in) {
  const auto hash = checked_code(code_in);
  auto password = std::move(password_in);
  if (password.size() < kMinPasswordLength)
    throw auth_error(400, "weak-password", "Password should be at least 6 characters");
  if (password.size() > kMaxPasswordBytes)
    throw auth_error(400, "invalid-password", "The password is too long.");
  // A code that is no good costs no password hash.
  auto pending_check = verify(code_in);
  co_await std::move(pending_check);
  auto hashing = storage::run_on<std::string>(
      work_, [password = std::move(password)] { return hash_password(password); });
  auto password_hash = co_await std::move(hashing);

  auto pending_write =
      database_.write([hash, password_hash = std::move(password_hash)](storage::Connection& db) {
        storage::Transaction transaction(db, true);
        const auto reset = usable_reset(db, hash);
        auto account = find_account(db, reset.uid);
        if (!account || !account->email) throw invalid_code();
        account->password_hash = password_hash;
        if (std::find(account->providers.begin(), account->providers.end(), "password") ==
            account->providers.end())
          account->providers.push_back("password");
        // Following the mailed link proved the address is theirs.
        account->email_verified = true;
        save_account(db, *account);
        db.prepare("DELETE FROM password_resets WHERE uid = ?1").bind(1, account->uid).run();
        // Whoever knew the old password is signed out everywhere.
        db.prepare("DELETE FROM refresh_tokens WHERE uid = ?1").bind(1, account->uid).run();
        transaction.commit();
        return *account->email;
      });
  auto email = co_await std::move(pending_write);
  if (forgive_) forgive_(email);
  co_return email;
}

}  // namespace glimmet::cloud::auth
