#pragma once
// Account rows. Every function runs inside the caller's transaction.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cloud/storage/storage.hpp"

namespace glimmet::cloud::auth {

struct Account {
  std::string uid;
  std::optional<std::string> email;
  bool email_verified = false;
  bool anonymous = false;
  std::optional<std::string> display_name;
  std::optional<std::string> photo_url;
  std::vector<std::string> providers;  // "password", "google.com", "custom"
  std::optional<std::string> google_sub;
  std::optional<std::string> public_slug;
  std::optional<std::string> password_hash;
  std::int64_t created_at = 0;  // unix seconds
  std::int64_t last_sign_in_at = 0;

  // The user record as the UI reads it.
  nlohmann::json to_json() const;
};

net::awaitable<std::optional<Account>> find_account(storage::Session& db, std::string uid);
net::awaitable<std::optional<Account>> find_account_by_email(storage::Session& db,
                                                             std::string email);
net::awaitable<std::optional<Account>> find_account_by_google(storage::Session& db,
                                                              std::string sub);
net::awaitable<void> insert_account(storage::Session& db, Account account);
// Writes every mutable column of an existing account.
net::awaitable<void> save_account(storage::Session& db, Account account);
// The account and everything kept about it beside its documents.
net::awaitable<void> delete_account_row(storage::Session& db, std::string uid);

struct RefreshGrant {
  std::string uid;
  std::int64_t auth_time = 0;
  std::string provider;
};
net::awaitable<void> store_refresh_token(storage::Session& db, std::string token_hash,
                                         RefreshGrant grant, std::int64_t now);
net::awaitable<std::optional<RefreshGrant>> find_refresh_token(storage::Session& db,
                                                               std::string token_hash);
net::awaitable<void> revoke_refresh_token(storage::Session& db, std::string token_hash);

// 28 characters from [A-Za-z0-9], like the hosted service's uids.
std::string generate_uid();

}  // namespace glimmet::cloud::auth
