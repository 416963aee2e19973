#pragma once
// The desktop sign-in's settings aimed at loopback fakes of Google (consent
// page and signing keys) and of the desktop authentication service; for the
// sign-in tests and the sign-in benchmark.

#include <chrono>
#include <string>

#include "auth/sign_in_settings.hpp"

namespace glimmet::testing {

inline host::auth::SignInSettings loopback_sign_in_settings(std::string authorization_url,
                                                            std::string key_set_url,
                                                            std::string service_url) {
  host::auth::SignInSettings settings;
  settings.authorization_endpoint = std::move(authorization_url);
  settings.key_set_url = std::move(key_set_url);
  settings.service_url = std::move(service_url);
  settings.client_id_ending = ".apps.googleusercontent.com";
  settings.issuers = {"https://accounts.google.com", "accounts.google.com"};
  settings.callback_wait = std::chrono::seconds(20);
  settings.request_timeout = std::chrono::seconds(10);
  return settings;
}

}  // namespace glimmet::testing
