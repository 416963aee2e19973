#pragma once
// Google's consent page at /o/oauth2/v2/auth as a browser meets it: it checks
// the authorization request, lets the scripted user approve or decline, and
// redirects with 302 to the redirect address. The code flow (response_type
// "code", PKCE) answers in the query with a code FakeGoogleOAuth exchanges
// later; the implicit flow (response_type "token id_token") answers in the
// fragment with an access token for the requested scope and an identity
// token carrying the request's nonce. A declined consent answers
// error=access_denied the same way.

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
  // The user declines (until the next approve_as).
  void decline();
  // The user's answer replaced: given the request's parameters (and the code
  // an approval would carry), the query Google redirects with, without "?".
  void redirect_with(std::function<std::string(const Parameters&, const std::string& code)> query);

 private:
  FakeResponse authorize(const FakeRequest& request);
  FakeResponse authorize_implicit(Parameters parameters, const GoogleUser& user, bool declined);

  FakeServer& server_;
  FakeGoogleOAuth& google_;
  std::mutex mutex_;
  GoogleUser user_{"109876543210", "desk@example.test", true, "Desk User", ""};
  bool declined_ = false;
  std::function<std::string(const Parameters&, const std::string&)> redirect_query_;
};

}  // namespace glimmet::fakes
