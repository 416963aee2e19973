/*
 * Lets the owner of an account choose a new password through a mailed one-time code. request
 * checks the limits and starts deliver in the background, which stores the code's hash and mails
 * the link. verify looks a code up without using it, and confirm uses it up while it sets the
 * password and ends the sessions. Codes are looked up by their hash, so the code itself appears
 * only in the mail and in what the caller sends back.
 */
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

// Given only while the expired row still exists. deliver clears out expired rows of all accounts,
// and after that the same code is answered with invalid_code.
CloudError expired_code() {
  return auth_error(400, "expired-action-code", "The action code has expired.");
}

struct PendingReset {
  std::string uid;
  std::int64_t expires_at = 0;
};

// The account a code stands for, or why the code is refused. `take`: the code
// is used up in the same statement, so two instances cannot both use it.
net::awaitable<PendingReset> usable_reset(storage::Session& db, std::string hash_in, bool take) {
  const auto hash = std::move(hash_in);
  auto pending = db.run(take ? "DELETE FROM password_resets WHERE code_hash = ?1 "
                               "RETURNING uid, expires_at"
                             : "SELECT uid, expires_at FROM password_resets WHERE code_hash = ?1",
                        {hash});
  const auto rows = co_await std::move(pending);
  if (rows.empty()) throw invalid_code();
  PendingReset reset{rows.text(0, 0), rows.integer(0, 1)};
  // The last second is already too late: a code with expires_at 1000 works at 999 and is refused
  // at 1000, in step with the <= in deliver's clean-up.
  if (unix_now() >= reset.expires_at) throw expired_code();
  co_return reset;
}

// Empty and oversized codes are refused before any hashing or database work, with the same error
// as an unknown code.
std::string checked_code(const std::string& code) {
  if (code.empty() || code.size() > kMaxCodeBytes) throw invalid_code();
  return reset_code_hash(code);
}

server::MailMessage reset_mail(const std::string& from, const std::string& to,
                               const std::string& link, std::chrono::seconds lifetime) {
  // Whole minutes, rounded down but never 0: 3600 s reads as 60, 90 s as 1, and 30 s also as 1.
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

// Storing and looking up must both go through this function. The hash has no salt, so equal codes
// give equal hashes and a row can be found by its hash.
std::string reset_code_hash(std::string_view code) { return core::sha256_hex(code); }

// The parameter is moved from first, so the later members read settings_ instead; settings_
// therefore has to be declared before them in the class. The two limits count separately but share
// one window.
PasswordReset::PasswordReset(storage::Storage& storage, PasswordResetSettings settings,
                             Forgive forgive)
    : storage_(storage),
      settings_(std::move(settings)),
      forgive_(std::move(forgive)),
      mail_(settings_.mail),
      per_address_("reset-address", settings_.per_address, settings_.window),
      per_client_("reset-client", settings_.per_client, settings_.window) {}

// Jobs on work_ use mail_ through this, so they have to finish before the members go away.
PasswordReset::~PasswordReset() { work_.join(); }

// The caller gets the same outcome whether or not the address has an account, because the lookup
// happens only in deliver, after this has returned.
net::awaitable<void> PasswordReset::request(std::string email_in,
                                            std::optional<std::string> client_in) {
  // The key form comes first, so different spellings of one address share one limit and match the
  // stored account. An address that is not valid throws here and is not counted.
  const auto email = normalize_email(email_in);
  const auto client = std::move(client_in);
  if (mail_.sender().empty() || settings_.page_url.empty())
    throw auth_error(503, "operation-not-allowed",
                     "Password reset by e-mail is not set up for this service.");
  // Counted for every address alike, known or not, so a refusal tells nothing.
  auto counting = storage::in_transaction<bool>(
      storage_, storage::Access::write,
      [this, &email, &client](storage::Session& db) -> net::awaitable<bool> {
        // Both limits are asked before either is recorded, so a refused request uses up nothing.
        // Without a client only the address limit applies.
        auto address_blocked = per_address_.blocked(db, email);
        bool blocked = co_await std::move(address_blocked);
        if (!blocked && client) {
          auto client_blocked = per_client_.blocked(db, *client);
          blocked = co_await std::move(client_blocked);
        }
        if (blocked) co_return false;
        auto address_record = per_address_.record(db, email);
        co_await std::move(address_record);
        if (client) {
          auto client_record = per_client_.record(db, *client);
          co_await std::move(client_record);
        }
        co_return true;
      });
  if (!co_await std::move(counting))
    throw auth_error(429, "too-many-requests",
                     "We have blocked all requests from this device due to unusual activity. "
                     "Try again later.");

  auto executor = co_await net::asio::this_coro::executor;
  // Detached, so the reply waits for neither the lookup nor the mail server and its timing does
  // not show whether the account exists.
  net::asio::co_spawn(executor, deliver(email), net::asio::detached);
}

// Nobody awaits this coroutine, so its errors end in the log here and not with a caller.
net::awaitable<void> PasswordReset::deliver(std::string email_in) {
  const auto email = std::move(email_in);
  try {
    const auto code = Tokens::new_refresh_token();
    const auto expires_at = unix_now() + settings_.lifetime.count();
    const auto hash = reset_code_hash(code);
    auto pending_write = storage::in_transaction<bool>(
        storage_, storage::Access::write,
        [&email, &hash, expires_at](storage::Session& db) -> net::awaitable<bool> {
          auto expired = db.run("DELETE FROM password_resets WHERE expires_at <= ?1", {unix_now()});
          co_await std::move(expired);
          auto finding = find_account_by_email(db, email);
          const auto account = co_await std::move(finding);
          // No account, or an anonymous one: nothing is stored or mailed, and deliver ends without
          // a log line.
          if (!account || account->anonymous) co_return false;
          // Only the newest link of an account works.
          auto older = db.run("DELETE FROM password_resets WHERE uid = ?1", {account->uid});
          co_await std::move(older);
          auto inserting =
              db.run("INSERT INTO password_resets(code_hash, uid, expires_at) VALUES (?1, ?2, ?3)",
                     {hash, account->uid, expires_at});
          co_await std::move(inserting);
          co_return true;
        });
    const bool stored = co_await std::move(pending_write);
    if (!stored) co_return;

    // The code stands after the # because browsers do not send that part to the server, which
    // keeps it out of the page's access logs.
    auto message = reset_mail(mail_.sender(), email, settings_.page_url + "#oobCode=" + code,
                              settings_.lifetime);
    // Sending runs on work_, so a slow mail server does not hold up the coroutine's thread. The
    // row is stored by now, so the link works as soon as the mail arrives.
    auto sending = storage::run_on<std::optional<std::string>>(
        work_, [this, message = std::move(message)] { return mail_.send(message); });
    const auto failure = co_await std::move(sending);
    if (failure) spdlog::warn("[cloud] a password reset mail could not be sent: {}", *failure);
  } catch (const std::exception& error) {
    spdlog::error("[cloud] a password reset could not be prepared: {}", error.what());
  }
}

// Returns the address the code belongs to and leaves the code usable, so a page can show it before
// the new password is chosen.
net::awaitable<std::string> PasswordReset::verify(std::string code_in) {
  const auto hash = checked_code(code_in);
  auto pending_read = storage::in_transaction<std::string>(
      storage_, storage::Access::read,
      [&hash](storage::Session& db) -> net::awaitable<std::string> {
        auto checking = usable_reset(db, hash, false);
        const auto reset = co_await std::move(checking);
        auto finding = find_account(db, reset.uid);
        const auto account = co_await std::move(finding);
        // The account may have gone or lost its address since the mail was sent; the code is then
        // answered like an unknown one.
        if (!account || !account->email) throw invalid_code();
        co_return *account->email;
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
  // Hashing a password is slow by design, so it runs on work_ and before the write transaction
  // opens, which keeps that transaction short.
  auto hashing = storage::run_on<std::string>(
      work_, [password = std::move(password)] { return hash_password(password); });
  const auto password_hash = co_await std::move(hashing);

  auto pending_write = storage::in_transaction<std::string>(
      storage_, storage::Access::write,
      [&hash, &password_hash](storage::Session& db) -> net::awaitable<std::string> {
        // Passing true deletes the row as it is read. Of two confirmations with one code, the
        // second finds no row and throws before it touches the account.
        auto checking = usable_reset(db, hash, true);
        const auto reset = co_await std::move(checking);
        auto finding = find_account(db, reset.uid);
        auto account = co_await std::move(finding);
        if (!account || !account->email) throw invalid_code();
        account->password_hash = password_hash;
        // An account that has signed in only by other means gains the password as a further
        // provider; one that already lists it must not get it twice.
        if (std::find(account->providers.begin(), account->providers.end(), "password") ==
            account->providers.end())
          account->providers.push_back("password");
        // Following the mailed link proved the address is theirs.
        account->email_verified = true;
        auto saving = save_account(db, *account);
        co_await std::move(saving);
        // Clears whatever other codes the account still has, so no earlier link can change the
        // password again.
        auto used = db.run("DELETE FROM password_resets WHERE uid = ?1", {account->uid});
        co_await std::move(used);
        // Whoever knew the old password is signed out everywhere.
        auto signed_out = db.run("DELETE FROM refresh_tokens WHERE uid = ?1", {account->uid});
        co_await std::move(signed_out);
        co_return *account->email;
      });
  auto email = co_await std::move(pending_write);
  // Runs only after the write transaction has returned, so a failed reset forgives nothing. The
  // callback may be empty.
  if (forgive_) {
    auto forgiving = forgive_(email);
    co_await std::move(forgiving);
  }
  co_return email;
}

}  // namespace glimmet::cloud::auth
