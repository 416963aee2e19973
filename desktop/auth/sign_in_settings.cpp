/*
 * Fills the sign-in settings from environment variables, with Google's public endpoints and the
 * service under api_origin as fallbacks. The timeouts and the expiry leeway are not set here and
 * keep the defaults of the struct.
 */
#include "auth/sign_in_settings.hpp"

#include "core/env.hpp"

namespace glimmet::host::auth {

namespace {

// Items lose their surrounding spaces and blank ones are dropped: " a, ,b" gives "a" and "b".
// After the last comma find returns npos, so substr takes all that remains and the loop ends.
std::vector<std::string> split_list(std::string_view text) {
  std::vector<std::string> items;
  while (!text.empty()) {
    auto comma = text.find(',');
    auto item = text.substr(0, comma);
    auto first = item.find_first_not_of(' ');
    if (first != std::string_view::npos)
      items.emplace_back(item.substr(first, item.find_last_not_of(' ') - first + 1));
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
  }
  return items;
}

}  // namespace

SignInSettings sign_in_settings_from_environment(std::string_view api_origin) {
  using core::env_or;
  SignInSettings settings;
  settings.authorization_endpoint =
      env_or("GLIMMET_GOOGLE_AUTH_URL", "https://accounts.google.com/o/oauth2/v2/auth");
  settings.key_set_url =
      env_or("GLIMMET_GOOGLE_JWKS_URL", "https://www.googleapis.com/oauth2/v3/certs");
  settings.service_url =
      env_or("GLIMMET_DESKTOP_AUTH_URL", std::string(api_origin) + "/cloud/v1/desktopAuth");
  settings.client_id_ending =
      env_or("GLIMMET_GOOGLE_CLIENT_ID_ENDING", ".apps.googleusercontent.com");
  settings.issuers = split_list(
      env_or("GLIMMET_GOOGLE_ISSUERS", "https://accounts.google.com,accounts.google.com"));
  return settings;
}

}  // namespace glimmet::host::auth
