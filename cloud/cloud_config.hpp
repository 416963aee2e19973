#pragma once
// Settings of the account and document service, read from the environment.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cloud/auth/key_store.hpp"
#include "cloud/auth/password_reset.hpp"
#include "server/common/client_address.hpp"

namespace glimmet::cloud {

struct GoogleSettings {
  // OAuth clients whose Google identity tokens sign people in (web, desktop, mobile).
  std::vector<std::string> client_ids;
  std::string jwks_url = "https://www.googleapis.com/oauth2/v3/certs";
  std::vector<std::string> issuers = {"https://accounts.google.com", "accounts.google.com"};
  std::string token_url = "https://oauth2.googleapis.com/token";
  std::string authorization_url = "https://accounts.google.com/o/oauth2/v2/auth";
  // The desktop client and its secret: the desktop sign-in's code exchange.
  std::string desktop_client_id;
  std::string desktop_client_secret;
  // The web client and its secret: the browser's popup and redirect sign-in.
  std::string web_client_id;
  std::string web_client_secret;
};

struct CloudConfig {
  std::filesystem::path data_dir = "data/cloud";
  std::string issuer = "glimmet-cloud";
  std::string audience = "glimmet-den";
  std::chrono::seconds token_lifetime{3600};
  std::chrono::seconds recent_login{300};
  std::vector<std::string> admin_emails;
  std::int64_t daily_write_quota = 0;  // 0: off
  auth::KeyStoreSettings keys;
  GoogleSettings google;
  // The address browsers reach this service at (for Google's redirect back),
  // e.g. "https://den.example.com"; empty: taken from the request's Host.
  std::string public_base_url;
  // Play Games code exchange; without these the callable answers failed-precondition.
  std::string play_games_client_id;
  std::string play_games_client_secret;
  // Proxies in front whose X-Forwarded-For entries name the client
  // (CLOUD_TRUSTED_PROXIES; CLOUD_TRUST_FORWARDED_FOR=1 trusts whatever peer
  // connects, for a deployment with exactly one proxy in front).
  server::TrustedProxies proxies;
  // Guest accounts one client address, and everyone together, may open a minute.
  std::size_t guests_per_address_per_minute = 20;
  std::size_t guests_per_minute = 600;
  std::string extra_ca_file;
  int database_readers = 2;
  // postgresql://... : the database several instances share; empty: SQLite
  // in data_dir.
  std::string database_url;
  int database_connections = 8;
  // The reset link's page, its lifetime, the request limits and the mail account.
  auth::PasswordResetSettings password_reset;
  // A document read or query that takes longer is stopped (deadline-exceeded).
  std::chrono::milliseconds read_timeout{5000};

  static CloudConfig from_env();
};

}  // namespace glimmet::cloud
