// The desktop authentication service against the loopback Google fake: the
// host's two calls, and each way they fail.
#include <gtest/gtest.h>

#include "cloud/tests/cloud_harness.hpp"
#include "core/base64.hpp"
#include "core/jwt.hpp"
#include "core/sha256.hpp"

namespace glimmet::cloud::testing {
namespace {

const std::string kVerifier(86, 'v');  // the host's verifier: 86 base64url characters
const std::string kNonce = "n0nce-n0nce-n0nce-n0nce-n0nce-n0nce-n0nce-0";
const std::string kRedirect = "http://127.0.0.1:53682";

// The S256 form of a PKCE challenge: the raw digest bytes are encoded, not their hexadecimal text.
std::string challenge_of(const std::string& verifier) {
  const auto digest = core::sha256(verifier);
  return core::base64url_encode(
      std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

const fakes::GoogleUser kPerson{"desktop-sub", "desk@gmail.test", true, "Desk", ""};

Reply create(CloudHarness& cloud, const json& body) {
  return cloud.post("/desktopAuth/createDesktopGoogleAuthAttempt", body);
}

// A valid request by default. The refusal tests start from these values and spoil one of them, so
// the error can be put down to that one.
json attempt_body(const std::string& redirect = kRedirect) {
  return {{"pkceChallenge", challenge_of(kVerifier)}, {"nonce", kNonce}, {"redirectUri", redirect}};
}

// Stands in for the browser step: the fake issues a code tied to this client, redirect address,
// challenge, nonce, person and scope. The defaults match attempt_body, so overriding one argument
// creates exactly one mismatch.
std::string code_for(CloudHarness& cloud, const std::string& nonce = kNonce,
                     const std::string& client = std::string(kDesktopClient),
                     const std::string& scope = "openid email profile") {
  return cloud.google().issue_code(
      {client, kRedirect, challenge_of(kVerifier), nonce, kPerson, scope});
}

// The default scope of code_for plus calendar events, which is what a person who leaves the
// calendar ticked grants.
constexpr const char* kCalendarScope =
    "openid email profile https://www.googleapis.com/auth/calendar.events";

// The default verifier belongs to the challenge that attempt_body and code_for both use.
Reply exchange(CloudHarness& cloud, const std::string& attempt, const std::string& code,
               const std::string& verifier = kVerifier) {
  return cloud.post(
      "/desktopAuth/exchangeDesktopGoogleAuthCode",
      {{"attemptId", attempt}, {"authorizationCode", code}, {"pkceVerifier", verifier}});
}

// Follows one attempt from its creation through the exchange to a finished sign-in, then tries to
// use it a second time.
TEST(DesktopAuth, ExchangesTheCodeForGooglesIdentityToken) {
  CloudHarness cloud;
  const auto created = create(cloud, attempt_body());
  ASSERT_EQ(created.status, 200) << created.body;
  const std::string attempt = created.json_body()["attemptId"];
  // The identifier must be 32 to 128 characters long and use only the base64url alphabet.
  EXPECT_GE(attempt.size(), 32u);
  EXPECT_LE(attempt.size(), 128u);
  EXPECT_EQ(
      attempt.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos);

  const auto reply = exchange(cloud, attempt, code_for(cloud));
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::string token = reply.json_body()["idToken"];
  const auto claims = core::decode_jwt(token)->claims;
  // The nonce ties the token to this attempt, and the audience shows that it was issued to the
  // desktop client, which the harness lists in client_ids beside the web client.
  EXPECT_EQ(claims["nonce"], kNonce);
  EXPECT_EQ(claims["aud"], kDesktopClient);

  // The token finishes the sign-in.
  const auto session =
      cloud.post("/auth/signInWithIdp", {{"providerId", "google.com"}, {"idToken", token}});
  EXPECT_EQ(session.status, 200) << session.body;
  EXPECT_EQ(session.json_body()["user"]["email"], "desk@gmail.test");

  // An attempt works once. The code here is new, so the refusal comes from the used attempt, with
  // the same error code as for an unknown one.
  const auto again = exchange(cloud, attempt, code_for(cloud));
  EXPECT_EQ(again.error_code(), "desktop-google-auth/attempt-expired");
  // A sign-in hands out the identity only.
  EXPECT_FALSE(reply.json_body().contains("accessToken"));
}

TEST(DesktopAuth, ACalendarLinkAlsoAnswersTheCalendarAccessToken) {
  CloudHarness cloud;
  // Creates a new attempt per call, since an attempt cannot be exchanged twice. The check inside
  // is an EXPECT because googletest's ASSERT macros need a function that returns void.
  auto calendar_attempt = [&] {
    auto body = attempt_body();
    body["purpose"] = "calendar";
    const auto created = create(cloud, body);
    EXPECT_EQ(created.status, 200) << created.body;
    return created.json_body()["attemptId"].get<std::string>();
  };

  const auto reply = exchange(cloud, calendar_attempt(),
                              code_for(cloud, kNonce, std::string(kDesktopClient), kCalendarScope));
  ASSERT_EQ(reply.status, 200) << reply.body;
  const std::string access = reply.json_body()["accessToken"];
  // Looks the token up in the fake, which shows that it is one the fake issued, and for whom, not
  // just some non-empty string.
  const auto grant = cloud.google().access_grant(access);
  ASSERT_TRUE(grant.has_value());
  EXPECT_EQ(grant->user.email, "desk@gmail.test");
  EXPECT_EQ(core::decode_jwt(reply.json_body()["idToken"].get<std::string>())->claims["nonce"],
            kNonce);

  // The person unticked the calendar on Google's page: no link.
  const auto unticked = exchange(cloud, calendar_attempt(), code_for(cloud));
  EXPECT_EQ(unticked.status, 400);
  EXPECT_EQ(unticked.error_code(), "desktop-google-auth/calendar-not-granted");

  // A purpose the service does not know is refused when the attempt is created, before any code is
  // involved.
  auto other = attempt_body();
  other["purpose"] = "mail";
  EXPECT_EQ(create(cloud, other).error_code(), "desktop-google-auth/invalid-request");
}

TEST(DesktopAuth, RefusesMalformedAttempts) {
  CloudHarness cloud;
  // One fault per entry: a host that is not the loopback, port 0, a path after the port, https in
  // place of http, a challenge that is too short, a nonce that is too short, and no nonce at all.
  const json cases[] = {
      attempt_body("http://evil.example:8080"),
      attempt_body("http://127.0.0.1:0"),
      attempt_body("http://127.0.0.1:8080/path"),
      attempt_body("https://127.0.0.1:8080"),
      {{"pkceChallenge", "short"}, {"nonce", kNonce}, {"redirectUri", kRedirect}},
      {{"pkceChallenge", challenge_of(kVerifier)}, {"nonce", "x"}, {"redirectUri", kRedirect}},
      {{"pkceChallenge", challenge_of(kVerifier)}, {"redirectUri", kRedirect}},
  };
  for (const auto& body : cases) {
    const auto reply = create(cloud, body);
    EXPECT_EQ(reply.status, 400) << body.dump();
    EXPECT_EQ(reply.error_code(), "desktop-google-auth/invalid-request") << body.dump();
    EXPECT_FALSE(reply.json_body()["error"]["message"].get<std::string>().empty());
  }
}

TEST(DesktopAuth, EachExchangeFailureHasItsCode) {
  CloudHarness cloud;
  // Gives each case that needs one an attempt of its own, so no outcome depends on an earlier
  // case.
  auto fresh = [&] {
    return create(cloud, attempt_body()).json_body()["attemptId"].get<std::string>();
  };
  struct Case {
    std::string name;
    // Held as a function so the exchange runs in the loop below and not while the table is being
    // built.
    std::function<Reply()> run;
    std::string code;
  };
  // The two verifier cases fail at different checks. 86 times 'w' has the right length and
  // alphabet but does not match the challenge, while "short" is refused for its form. In the nonce
  // case code and verifier fit, so a token is issued, and only its nonce gives it away.
  const Case cases[] = {
      {"unknown attempt", [&] { return exchange(cloud, std::string(43, 'A'), code_for(cloud)); },
       "desktop-google-auth/attempt-expired"},
      {"wrong verifier",
       [&] { return exchange(cloud, fresh(), code_for(cloud), std::string(86, 'w')); },
       "desktop-google-auth/invalid-verifier"},
      {"code Google does not know", [&] { return exchange(cloud, fresh(), "4/0made-up"); },
       "desktop-google-auth/code-exchange-failed"},
      {"token for another attempt's nonce",
       [&] { return exchange(cloud, fresh(), code_for(cloud, "another-nonce-another-nonce-12")); },
       "desktop-google-auth/invalid-id-token"},
      {"malformed verifier", [&] { return exchange(cloud, fresh(), code_for(cloud), "short"); },
       "desktop-google-auth/invalid-request"},
  };
  for (const auto& c : cases) {
    const auto reply = c.run();
    EXPECT_EQ(reply.error_code(), c.code) << c.name << ": " << reply.body;
    EXPECT_GE(reply.status, 400) << c.name;
  }
}

// Each fault gets a harness of its own, because settings can only be adjusted while one is being
// constructed.
TEST(DesktopAuth, NeedsItsSettingsAndGoogle) {
  {
    // A missing secret is reported as soon as an attempt is created.
    CloudHarness cloud([](CloudConfig& c) { c.google.desktop_client_secret.clear(); });
    EXPECT_EQ(create(cloud, attempt_body()).error_code(), "desktop-google-auth/not-configured");
  }
  {
    // A wrong secret does not stop the attempt from being created; it shows only at the exchange,
    // when the fake refuses the client.
    CloudHarness cloud([](CloudConfig& c) { c.google.desktop_client_secret = "wrong"; });
    const auto attempt = create(cloud, attempt_body()).json_body()["attemptId"].get<std::string>();
    EXPECT_EQ(exchange(cloud, attempt, code_for(cloud)).error_code(),
              "desktop-google-auth/code-exchange-failed");
  }
  {
    // Nothing listens on port 9 of the loopback.
    CloudHarness cloud([](CloudConfig& c) { c.google.token_url = "http://127.0.0.1:9/token"; });
    // Creating the attempt works without reaching the token address. The exchange then fails with
    // a code of its own, so an unreachable Google can be told apart from one that refused.
    const auto attempt = create(cloud, attempt_body()).json_body()["attemptId"].get<std::string>();
    EXPECT_EQ(exchange(cloud, attempt, code_for(cloud)).error_code(),
              "desktop-google-auth/google-unavailable");
  }
}

}  // namespace
}  // namespace glimmet::cloud::testing
