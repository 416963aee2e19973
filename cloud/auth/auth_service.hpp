#pragma once
// Sign-up, the sign-in methods, token refresh, sign-out, profile changes and
// account deletion.

#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cloud/auth/accounts.hpp"
#include "cloud/auth/email_address.hpp"
#include "cloud/auth/google_identity.hpp"
#include "cloud/auth/sign_in_limits.hpp"
#include "cloud/auth/tokens.hpp"
#include "cloud/documents/document_store.hpp"
#include "cloud/storage/run_on.hpp"
#include "cloud/storage/storage.hpp"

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
  BackoffSettings failed_sign_ins;  // per client address
  // Guest accounts are free: how many one client address, and everyone
  // together, may open a minute (0: no limit).
  std::size_t guests_per_address_per_minute = 20;
  std::size_t guests_per_minute = 600;
};

class AuthService {
 public:
  // The sign-in limits live in `storage` when it is shared by several
  // instances, else in this instance's memory.
  AuthService(storage::Storage& storage, Tokens& tokens, GoogleIdentity& google,
              documents::DocumentStore& documents, AuthSettings settings);
  ~AuthService();

  net::awaitable<Session> sign_up(std::string email, std::string password,
                                  std::optional<std::string> display_name);
  // `address`: the client's network address, whose failures slow it down.
  net::awaitable<Session> sign_in(std::string email, std::string password, std::string address);
  net::awaitable<Session> sign_in_anonymously(std::string address);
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
  net::awaitable<void> forget_failed_sign_ins(std::string email);

 private:
  net::awaitable<Session> open_session(storage::Session& db, Account account, std::string provider,
                                       bool is_new_user);

  storage::Storage& storage_;
  Tokens& tokens_;
  GoogleIdentity& google_;
  documents::DocumentStore& documents_;
  AuthSettings settings_;
  std::unique_ptr<SignInLimits> limits_;
  boost::asio::thread_pool hashing_{2};  // Argon2id runs here, off the server threads
};

}  // namespace glimmet::cloud::auth
