#pragma once
// Where the desktop sign-in reaches Google and the desktop authentication
// service, and what it accepts. Every address is a setting.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace glimmet::host::auth {

struct SignInSettings {
  // Google's OAuth 2.0 authorization endpoint (path /o/oauth2/v2/auth).
  std::string authorization_endpoint;
  // Google's signing-key set (path /oauth2/v3/certs).
  std::string key_set_url;
  // Base address of the desktop authentication service; its two calls are
  // this followed by "/createDesktopGoogleAuthAttempt" and
  // "/exchangeDesktopGoogleAuthCode".
  std::string service_url;
  // The ending every desktop OAuth client ID has, with its leading dot.
  std::string client_id_ending;
  std::vector<std::string> issuers;
  std::chrono::milliseconds callback_wait{std::chrono::seconds(120)};
  std::chrono::milliseconds request_timeout{std::chrono::seconds(30)};
  std::chrono::seconds expiry_leeway{60};
};

// Google's production addresses and the service under `api_origin`, each
// replaceable through the environment:
//   GLIMMET_GOOGLE_AUTH_URL, GLIMMET_GOOGLE_JWKS_URL, GLIMMET_DESKTOP_AUTH_URL,
//   GLIMMET_GOOGLE_CLIENT_ID_ENDING, GLIMMET_GOOGLE_ISSUERS (comma-separated).
SignInSettings sign_in_settings_from_environment(std::string_view api_origin);

}  // namespace glimmet::host::auth
