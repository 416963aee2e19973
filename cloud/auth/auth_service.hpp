#pragma once
// Sign-up, the sign-in methods, token refresh, sign-out, profile changes and
// account deletion.

#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cloud/auth/accounts.hpp"
#include "cloud/auth/google_identity.hpp"
#include "cloud/auth/rate_limiter.hpp"
#include "cloud/auth/tokens.hpp"
#include "cloud/documents/document_store.hpp"
#include "cloud/storage/database.hpp"

namespace glimmet::cloud::auth {

struct Session {
  Account account;
  std::string id_token;
  std::string refresh_token;
  bool is_new_user = false;

  nlohmann::json to_json(std::chrono::seconds lifetime) const;
};

struct AuthSettings {
  std::chrono::seconds recent_login{300};
  std::size_t failures_per_account = 5;
  std::size_t failures_per_address = 20;
  std::chrono::seconds failure_window{900};
};

class AuthService {
 public:
  AuthService(storage::Database& database, Tokens& tokens, GoogleIdentity& google,
              documents::DocumentStore& documents, AuthSettings settings);
  ~AuthService();

  net::awaitable<Session> sign_up(std::string email, std::string password,
                                  std::optional<std::string> display_name);
  // `address`: the client's network address when known, for rate limiting.
  net::awaitable<Session> sign_in(std::string email, std::string password,
                                  std::optional<std::string> address);
  net::awaitable<Session> sign_in_anonymously();
  net::awaitable<Session> sign_in_with_google(std::string google_id_token);
  // A person already verified by Google (the browser's code flow).
  net::awaitable<Session> sign_in_google_profile(GoogleProfile profile);
  net::awaitable<Session> sign_in_with_custom_token(std::string token);
  // A session for an account that exists (a collected redirect sign-in).
  net::awaitable<Session> session_for(std::string uid, std::string provider, bool is_new_user);
  net::awaitable<Session> refresh(std::string refresh_token);
  net::awaitable<void> sign_out(std::string refresh_token);

  net::awaitable<Account> lookup(const rules::Caller& caller);
  // Fields: displayName / photoURL, a string to set or null to clear. Returns
  // the account and a fresh identity token carrying the new profile.
  net::awaitable<std::pair<Account, std::string>> update_profile(const nlohmann::json& claims,
                                                                 const nlohmann::json& fields);
  // Refused with auth/requires-recent-login when the session's sign-in is
  // older than the setting.
  net::awaitable<void> delete_account(const nlohmann::json& claims);

  // The identity token of the request's bearer token, or nullopt without
  // one; a present but invalid token throws unauthenticated.
  std::optional<nlohmann::json> claims_from_header(std::string_view authorization) const;
  std::optional<rules::Caller> caller_from_header(std::string_view authorization) const;

  Tokens& tokens() { return tokens_; }

  // The account's failed sign-ins stop counting (its password was reset).
  void forget_failed_sign_ins(const std::string& email);

 private:
  Session open_session(storage::Connection& db, Account account, const std::string& provider,
                       bool is_new_user);

  storage::Database& database_;
  Tokens& tokens_;
  GoogleIdentity& google_;
  documents::DocumentStore& documents_;
  AuthSettings settings_;
  RateLimiter account_failures_;
  RateLimiter address_failures_;
  boost::asio::thread_pool hashing_{2};  // Argon2id runs here, off the server threads
};

// Trimmed and lower-cased; throws auth/invalid-email when it is not an address.
std::string normalize_email(std::string_view email);

}  // namespace glimmet::cloud::auth
