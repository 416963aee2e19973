#pragma once
// Google's consent page at /o/oauth2/v2/auth as a browser meets it: it checks
// the authorization request, lets the scripted user approve (a code is issued
// by FakeGoogleOAuth for the client, redirect address, PKCE challenge and
// nonce) or decline, and redirects with 302 to the redirect address with
// Google's query parameters.

#include <functional>
#include <map>
#include <string>

#include "tests/fakes/fake_server.hpp"
#include "tests/fakes/google_oauth.hpp"

namespace glimmet::fakes {

class FakeGoogleConsent {
 public:
  static constexpr std::string_view kAuthorizePath = "/o/oauth2/v2/auth";
  using Parameters = std::map<std::string, std::string>;

  FakeGoogleConsent(FakeServer& server, FakeGoogleOAuth& google);

  std::string authorization_url() const;

  // The user approves as `user` (the default: a fixed test account).
  void approve_as(GoogleUser user);
  // The user's answer replaced: given the request's parameters (and the code
  // an approval would carry), the query Google redirects with, without "?".
  void redirect_with(std::function<std::string(const Parameters&, const std::string& code)> query);

 private:
  FakeResponse authorize(const FakeRequest& request);

  FakeServer& server_;
  FakeGoogleOAuth& google_;
  std::mutex mutex_;
  GoogleUser user_{"109876543210", "desk@example.test", true, "Desk User", ""};
  std::function<std::string(const Parameters&, const std::string&)> redirect_query_;
};

}  // namespace glimmet::fakes
