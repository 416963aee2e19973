#pragma once
// Account rows. Every function runs on a connection inside the caller's
// transaction (on the database's writer or reader thread).

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cloud/storage/sqlite.hpp"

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

std::optional<Account> find_account(storage::Connection& db, const std::string& uid);
std::optional<Account> find_account_by_email(storage::Connection& db, const std::string& email);
std::optional<Account> find_account_by_google(storage::Connection& db, const std::string& sub);
void insert_account(storage::Connection& db, const Account& account);
// Writes every mutable column of an existing account.
void save_account(storage::Connection& db, const Account& account);
void delete_account_row(storage::Connection& db, const std::string& uid);

struct RefreshGrant {
  std::string uid;
  std::int64_t auth_time = 0;
  std::string provider;
};
void store_refresh_token(storage::Connection& db, const std::string& token_hash,
                         const RefreshGrant& grant, std::int64_t now);
std::optional<RefreshGrant> find_refresh_token(storage::Connection& db,
                                               const std::string& token_hash);
void revoke_refresh_token(storage::Connection& db, const std::string& token_hash);

// 28 characters from [A-Za-z0-9], like the hosted service's uids.
std::string generate_uid();

}  // namespace glimmet::cloud::auth
