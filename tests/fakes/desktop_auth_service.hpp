#pragma once
// The desktop authentication service's two calls as the desktop host meets
// them, under <base>/createDesktopGoogleAuthAttempt and
// <base>/exchangeDesktopGoogleAuthCode: attempts with their PKCE challenge,
// nonce and loopback redirect address, single use, the verifier checked
// against the challenge, answers {"attemptId"} / {"idToken"} and errors as
// {"error":{"code":"desktop-google-auth/...","message":...}}. The identity
// token comes from FakeGoogleOAuth for the attempt's nonce; an attempt with
// "purpose": "calendar" also answers an access token for the calendar scope.
// Tests may script any answer instead.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "tests/fakes/fake_server.hpp"
#include "tests/fakes/google_oauth.hpp"

namespace glimmet::fakes {

struct DesktopAuthAttempt {
  std::string pkce_challenge;
  std::string nonce;
  std::string redirect_uri;
  std::string purpose = "sign-in";
};

class FakeDesktopAuthService {
 public:
  static constexpr std::string_view kBasePath = "/v1/desktopAuth";

  FakeDesktopAuthService(FakeServer& server, FakeGoogleOAuth& google, std::string client_id);

  // The base address the desktop host is configured with.
  std::string base_url() const;

  // Scripted answers in place of the service's own.
  void answer_create_with(std::optional<FakeResponse> response);
  void answer_exchange_with(std::optional<FakeResponse> response);
  // The identity token an exchange answers, made from the attempt.
  void issue_tokens_with(std::function<std::string(const DesktopAuthAttempt&)> mint);

  // The last exchange request's fields.
  std::map<std::string, std::string> last_exchange() const;
  // Who an approved attempt signs in as (the default: a fixed test account).
  void sign_in_as(GoogleUser user);

 private:
  FakeResponse create(const FakeRequest& request);
  FakeResponse exchange(const FakeRequest& request);

  FakeServer& server_;
  FakeGoogleOAuth& google_;
  std::string client_id_;
  mutable std::mutex mutex_;
  std::map<std::string, DesktopAuthAttempt> attempts_;
  std::optional<FakeResponse> create_answer_;
  std::optional<FakeResponse> exchange_answer_;
  std::function<std::string(const DesktopAuthAttempt&)> mint_;
  std::map<std::string, std::string> last_exchange_;
  GoogleUser user_{"109876543210", "desk@example.test", true, "Desk User", ""};
  int issued_ = 0;
};

// {"error":{"code":code,"message":message}} with `status`.
FakeResponse desktop_auth_error(int status, const std::string& code, const std::string& message);

}  // namespace glimmet::fakes
