/*
 * Fills a CloudConfig from environment variables, with a fallback for what is not set. Text
 * settings pass through env_or; counts and durations pass through number(), which throws on
 * malformed text, so from_env then fails as a whole rather than carry on with a guess. Some values
 * build on earlier ones: the accepted Google client ids take in the desktop and web ids, and the
 * reset page's address is derived from the public base address. token_lifetime and
 * database_readers are not read here and keep the defaults of the struct.
 */
#include "cloud/cloud_config.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "core/env.hpp"
#include "core/text.hpp"

namespace glimmet::cloud {
namespace {

// The fallback serves an unset variable, not a malformed one: that throws std::invalid_argument
// with the variable's name and text.
std::int64_t number(std::string_view name, std::int64_t fallback) {
  const auto text = core::env_trimmed(name);
  if (!text) return fallback;
  std::int64_t value = 0;
  // from_chars stops at the first character that is no digit, so success alone is not enough:
  // "30d" parses as 30 with `end` at the "d" and is refused. "-1" parses whole and falls to the
  // sign test; a number too large for 64 bits sets `ec`.
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc{} || end != text->data() + text->size() || value < 0)
    throw std::invalid_argument(std::string(name) + " must be a whole number, not \"" + *text +
                                "\"");
  return value;
}

}  // namespace

CloudConfig CloudConfig::from_env() {
  using core::env_or;
  CloudConfig config;
  config.data_dir = env_or("CLOUD_DATA_DIR", "data/cloud");
  config.issuer = env_or("CLOUD_ISSUER", "glimmet-cloud");
  // CLOUD_AUDIENCE wins over FIREBASE_PROJECT_ID, and the literal applies when neither gives a
  // value.
  config.audience = env_or("CLOUD_AUDIENCE", env_or("FIREBASE_PROJECT_ID", "glimmet-den"));
  config.recent_login = std::chrono::seconds(number("CLOUD_RECENT_LOGIN_SECONDS", 300));
  // One administrator list for the API service and the cloud; the cloud's
  // earlier name for it still counts.
  for (const char* name : {"ADMIN_EMAILS", "CLOUD_ADMIN_EMAILS"})
    for (auto& email : core::split_list(env_or(name, "")))
      if (std::find(config.admin_emails.begin(), config.admin_emails.end(),
                    core::ascii_lower(email)) == config.admin_emails.end())
        config.admin_emails.push_back(core::ascii_lower(email));
  config.daily_write_quota = number("CLOUD_DAILY_WRITE_QUOTA", 0);
  // Days become seconds: the fallback of 30 gives 30 * 24 * 3600 = 2,592,000.
  config.keys.rotation_interval =
      std::chrono::seconds(number("CLOUD_KEY_ROTATION_DAYS", 30) * 24 * 3600);

  auto& google = config.google;
  google.desktop_client_id = env_or("CLOUD_GOOGLE_DESKTOP_CLIENT_ID", "");
  google.desktop_client_secret = env_or("CLOUD_GOOGLE_DESKTOP_CLIENT_SECRET", "");
  google.web_client_id = env_or("CLOUD_GOOGLE_WEB_CLIENT_ID", "");
  google.web_client_secret = env_or("CLOUD_GOOGLE_WEB_CLIENT_SECRET", "");
  google.client_ids = core::split_list(env_or("CLOUD_GOOGLE_CLIENT_IDS", ""));
  // The service's own two clients join the accepted ids even when the list leaves them out; unset
  // ones and duplicates are skipped.
  for (const auto& id : {google.desktop_client_id, google.web_client_id})
    if (!id.empty() && std::find(google.client_ids.begin(), google.client_ids.end(), id) ==
                           google.client_ids.end())
      google.client_ids.push_back(id);
  google.jwks_url = env_or("CLOUD_GOOGLE_JWKS_URL", google.jwks_url);
  google.token_url = env_or("CLOUD_GOOGLE_TOKEN_URL", google.token_url);
  google.authorization_url = env_or("CLOUD_GOOGLE_AUTH_URL", google.authorization_url);
  // A list given here replaces the default issuers whole, it does not add to them.
  if (auto issuers = core::env_value("CLOUD_GOOGLE_ISSUERS"))
    google.issuers = core::split_list(*issuers);

  config.public_base_url = env_or("CLOUD_PUBLIC_URL", "");
  config.play_games_client_id = env_or("CLOUD_PLAY_GAMES_CLIENT_ID", "");
  config.play_games_client_secret = env_or("CLOUD_PLAY_GAMES_CLIENT_SECRET", "");
  config.proxies.addresses = core::split_list(env_or("CLOUD_TRUSTED_PROXIES", ""));
  config.proxies.any_peer = env_or("CLOUD_TRUST_FORWARDED_FOR", "") == "1";
  config.guests_per_address_per_minute = static_cast<std::size_t>(
      number("CLOUD_GUESTS_PER_ADDRESS_PER_MINUTE", config.guests_per_address_per_minute));
  config.guests_per_minute =
      static_cast<std::size_t>(number("CLOUD_GUESTS_PER_MINUTE", config.guests_per_minute));
  config.extra_ca_file = env_or("EXTRA_CA_FILE", "");

  auto& reset = config.password_reset;
  // With neither address set this stays empty, and mount_cloud fills in a local page.
  reset.page_url = env_or(
      "CLOUD_PASSWORD_RESET_URL",
      config.public_base_url.empty() ? std::string() : config.public_base_url + "/reset-password");
  reset.lifetime = std::chrono::seconds(number("CLOUD_PASSWORD_RESET_MINUTES", 60) * 60);
  reset.mail = server::MailSettings::from_env();
  config.read_timeout = std::chrono::milliseconds(number("CLOUD_READ_TIMEOUT_MS", 5000));
  config.database_url = env_or("CLOUD_DATABASE_URL", "");
  config.database_connections = static_cast<int>(number("CLOUD_DATABASE_CONNECTIONS", 8));
  return config;
}

}  // namespace glimmet::cloud
