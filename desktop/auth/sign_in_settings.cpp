#include "auth/sign_in_settings.hpp"

#include "core/env.hpp"
#include "core/text.hpp"

namespace glimmet::host::auth {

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
  settings.issuers = core::split_list(
      env_or("GLIMMET_GOOGLE_ISSUERS", "https://accounts.google.com,accounts.google.com"));
  return settings;
}

}  // namespace glimmet::host::auth
