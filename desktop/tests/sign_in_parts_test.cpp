// The pieces of the desktop Google sign-in that need no network: the consent
// address, reading the callback request, the browser pages, the attempt's
// random values and the failure texts the bridge turns into records.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "auth/attempt_secrets.hpp"
#include "auth/callback_pages.hpp"
#include "auth/callback_request.hpp"
#include "auth/consent_url.hpp"
#include "auth/sign_in_failure.hpp"
#include "core/base64.hpp"
#include "core/sha256.hpp"

namespace {

using namespace glimmet::host::auth;
using nlohmann::json;

// Two attempts are generated so that values can be compared between attempts as well as within
// one.
TEST(AttemptSecrets, HaveTheirLengthsAndTheChallengeIsS256OfTheVerifier) {
  auto a = AttemptSecrets::generate();
  auto b = AttemptSecrets::generate();
  // Unpadded Base64url carries 6 bits a character: 32 bytes are 256 bits and need 43 characters,
  // 64 bytes are 512 bits and need 86. The challenge is a SHA-256 digest, so it has 43 whatever
  // the verifier's length.
  EXPECT_EQ(a.state.size(), 43u);
  EXPECT_EQ(a.nonce.size(), 43u);
  EXPECT_EQ(a.pkce_verifier.size(), 86u);
  EXPECT_EQ(a.pkce_challenge.size(), 43u);
  // State must differ from one attempt to the next, and within an attempt it must not double as
  // the nonce.
  EXPECT_NE(a.state, b.state);
  EXPECT_NE(a.state, a.nonce);
  // These characters are the URL-safe Base64 alphabet without padding, so the values need no
  // escaping in a query.
  for (const auto& text : {a.state, a.nonce, a.pkce_verifier, a.pkce_challenge})
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos)
        << text;
  // RFC 7636 appendix B.
  EXPECT_EQ(pkce_s256_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(ConsentUrl, AppendsTheParametersInOrderFormEncoded) {
  // The fields are state, nonce, verifier and challenge. The verifier must not show up in the
  // address: only the challenge made from it goes to the browser.
  AttemptSecrets secrets{"st-ate_1", "no.nce", "verifier", "chal-lenge"};
  auto url = consent_url("https://accounts.example/o/oauth2/v2/auth", "123-abc.apps.example",
                         "http://127.0.0.1:5123", secrets);
  ASSERT_TRUE(url.has_value());
  // The comparison covers parameter order as well as encoding. In the redirect address ':' becomes
  // %3A and '/' becomes %2F, the spaces between scopes become '+', and '-', '.' and '_' stay as
  // they are.
  EXPECT_EQ(*url,
            "https://accounts.example/o/oauth2/v2/auth?client_id=123-abc.apps.example"
            "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5123&response_type=code"
            "&scope=openid+email+profile&state=st-ate_1&nonce=no.nce&code_challenge=chal-lenge"
            "&code_challenge_method=S256&prompt=select_account");
  // An endpoint that already has a query keeps it, and the new parameters follow after '&' instead
  // of a second '?'.
  auto with_query = consent_url("http://127.0.0.1:9/auth?hd=x", "id", "r", secrets);
  ASSERT_TRUE(with_query.has_value());
  EXPECT_TRUE(with_query->starts_with("http://127.0.0.1:9/auth?hd=x&client_id=id&redirect_uri=r&"));
  // No address is built from an endpoint that is empty, has no scheme, has a scheme other than
  // http or https, or carries a fragment, behind which appended parameters would not reach the
  // server.
  for (const char* bad : {"", "accounts.example/auth", "ftp://accounts.example/auth",
                          "https://accounts.example/auth#frag"})
    EXPECT_FALSE(consent_url(bad, "id", "r", secrets).has_value()) << bad;
  // Form encoding differs from plain percent-encoding: a space becomes '+', '~' is escaped and '*'
  // is not. The letter é is two bytes in UTF-8 and so gives two escapes.
  EXPECT_EQ(form_encode("a b~*é&="), "a+b%7E*%C3%A9%26%3D");
}

// The target goes into the request line exactly as given, so cases can use targets that no browser
// would send, such as one without a leading slash.
std::string get(const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
}

// The state is judged before the error and the code. A request with a wrong or missing state ends
// as invalid_state even when it carries an error, so a stray request cannot end the attempt with a
// result of its own.
TEST(CallbackRequest, DecidesOnTheRequestWithTheStateFirst) {
  const std::string state = "S1";
  struct Case {
    std::string received;
    CallbackKind kind;
    std::string code = {};
  };
  // With the right state, an error wins over a code, and a code is taken whatever the path, even
  // /favicon.ico; that path is a favicon request only without the query. A bare "code" counts as
  // present but empty, unlike no code at all. Values are form-decoded: 4%2F0Ab gives 4/0Ab and c+1
  // gives "c 1". GET must be followed by a space, after which more blanks are skipped; a tab
  // straight after it is refused. A target that starts with a port or '@' is an invalid address
  // despite its good state and code.
  const Case cases[] = {
      {get("/?state=S1&code=4%2F0Ab"), CallbackKind::code, "4/0Ab"},
      {get("/any/path?code=c+1&state=S1"), CallbackKind::code, "c 1"},
      {get("?state=S1&code=x"), CallbackKind::code, "x"},
      {get("/?state=S0&state=S1&code=x"), CallbackKind::code, "x"},  // the later value wins
      {"GET  \t/?state=S1&code=tab HTTP/1.1\n", CallbackKind::code, "tab"},
      {"GET\t/?state=S1&code=x HTTP/1.1\r\n", CallbackKind::invalid_state},
      {get("/favicon.ico"), CallbackKind::favicon},
      {get("/favicon.ico?state=S1&code=x"), CallbackKind::code, "x"},
      {get("/?state=S2&code=x"), CallbackKind::invalid_state},
      {get("/?state=S2&error=access_denied"), CallbackKind::invalid_state},
      {get("/?code=x"), CallbackKind::invalid_state},
      {"POST /?state=S1&code=x HTTP/1.1\r\n\r\n", CallbackKind::invalid_state},
      {"", CallbackKind::invalid_state},
      {get("/?state=S1"), CallbackKind::missing_code},
      {get("/?state=S1&code"), CallbackKind::code, ""},
      {get("/?state=S1&error=access_denied&code=x"), CallbackKind::oauth_error},
      {get(":99999/?state=S1&code=x"), CallbackKind::invalid_address},
      {get("@evil.example/?state=S1&code=x"), CallbackKind::invalid_address},
  };
  for (const auto& c : cases) {
    auto outcome = read_callback_request(c.received, state);
    EXPECT_EQ(outcome.kind, c.kind) << c.received;
    // The code is compared just for the kind that carries one; the other cases leave the expected
    // code at its empty default.
    if (c.kind == CallbackKind::code) {
      EXPECT_EQ(outcome.code, c.code) << c.received;
    }
  }
}

// Error and description come from the query of a local request and are shown to the user, so they
// are cleaned and shortened before they go further.
TEST(CallbackRequest, SanitisesGooglesErrorAndDescription) {
  const std::string state = "S";
  struct Case {
    std::string query;
    std::string error, description;
  };
  // Control characters are removed, including U+0085 (%C2%85) between "no" and "pe", and blanks at
  // the ends are trimmed, so a description of nothing else becomes empty. Removing the escape
  // character leaves its "[31m" behind as plain text, and markup is kept as it is. The error is
  // cut from 150 to 100 characters and the description from 600 to 500. Each byte that is not
  // valid UTF-8 becomes one replacement character, EF BF BD.
  const Case cases[] = {
      {"error=access_denied", "access_denied", ""},
      {"error=%20access_denied%0D%0A&error_description=%01%02+%0A+%7F", "access_denied", ""},
      {"error=x&error_description=%3Cb%3Eno%C2%85pe%3C%2Fb%3E%1B%5B31m", "x", "<b>nope</b>[31m"},
      {"error=" + std::string(150, 'e'), std::string(100, 'e'), ""},
      {"error=e&error_description=" + std::string(600, 'd'), "e", std::string(500, 'd')},
      {"error=%FF%FEbad",
       "\xEF\xBF\xBD\xEF\xBF\xBD"
       "bad",
       ""},
  };
  for (const auto& c : cases) {
    auto outcome = read_callback_request(get("/?state=S&" + c.query), state);
    // The state matches in each case, so another kind would mean the error was not seen, and the
    // texts below would say nothing.
    ASSERT_EQ(outcome.kind, CallbackKind::oauth_error) << c.query;
    EXPECT_EQ(outcome.oauth_error, c.error) << c.query;
    EXPECT_EQ(outcome.oauth_error_description, c.description) << c.query;
  }
}

TEST(CallbackPages, AreByteExact) {
  const std::string head_start =
      "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
      "content=\"width=device-width,initial-scale=1\"><title>";
  const std::string body_start =
      "</title></head><body style=\"font-family:system-ui,sans-serif;background:#0f172a;"
      "color:#f8fafc;display:grid;place-items:center;min-height:100vh;margin:0\"><main "
      "style=\"max-width:34rem;padding:2rem;text-align:center\"><h1 style=\"color:#f59e0b\">";
  // Rebuilds the complete response. The title is used twice, in the title element and in the
  // heading, and Content-Length is the body's size in bytes, so it follows any change to the texts
  // above.
  auto page = [&](const std::string& title, const std::string& message) {
    auto body = head_start + title + body_start + title + "</h1><p>" + message +
                "</p></main></body></html>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) +
           "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + body;
  };
  // Both outcomes answer with status 200, and the page text alone tells them apart.
  EXPECT_EQ(result_page_response(true),
            page("Authentication complete",
                 "Authentication complete. You can close this window and return to Glimmet Den."));
  EXPECT_EQ(result_page_response(false),
            page("Authentication not completed",
                 "Authentication was not completed. You can close this window and return to "
                 "Glimmet Den."));
  // The explicit zero length tells the browser that no body follows.
  EXPECT_EQ(not_found_response(),
            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

// A failure travels as one string and is taken apart again into code, message and the two OAuth
// fields. The cases feed the builders' output straight into the reader, so the two sides must
// change together.
TEST(FailureText, BecomesTheRecordTheUiReceives) {
  // The text is split at its first colon, so later colons, as in "Time: 12:00 is: late", stay in
  // the message. A text that looks like JSON is split the same way and not parsed. Without a colon
  // the whole text is the message under the general "failed" code. An empty OAuth description
  // becomes null, and a filled one is also added to the message after a line break. An OAuth error
  // that is not valid UTF-8 is replaced by the provider-error record, since JSON text could not
  // carry it.
  const std::pair<std::string, json> cases[] = {
      {plain_failure("timeout", "Google sign-in timed out. Please try again."),
       {{"code", "desktop-google-auth/timeout"},
        {"message", "Google sign-in timed out. Please try again."},
        {"oauthError", nullptr},
        {"oauthErrorDescription", nullptr}}},
      {plain_failure("invalid-id-token", "Time: 12:00 is: late"),
       {{"code", "desktop-google-auth/invalid-id-token"},
        {"message", "Time: 12:00 is: late"},
        {"oauthError", nullptr},
        {"oauthErrorDescription", nullptr}}},
      {record_failure("desktop-google-auth/attempt-expired", "Expired: try again."),
       {{"code", "desktop-google-auth/attempt-expired"},
        {"message", "Expired: try again."},
        {"oauthError", nullptr},
        {"oauthErrorDescription", nullptr}}},
      {oauth_failure("access_denied", ""),
       {{"code", "desktop-google-auth/oauth-error"},
        {"message", "Google OAuth failed: access_denied"},
        {"oauthError", "access_denied"},
        {"oauthErrorDescription", nullptr}}},
      {oauth_failure("invalid_scope", "Scope x: unknown"),
       {{"code", "desktop-google-auth/oauth-error"},
        {"message", "Google OAuth failed: invalid_scope\nScope x: unknown"},
        {"oauthError", "invalid_scope"},
        {"oauthErrorDescription", "Scope x: unknown"}}},
      {oauth_failure("bad\xff", ""),
       {{"code", "desktop-google-auth/provider-error"},
        {"message", "Google could not complete authentication."},
        {"oauthError", nullptr},
        {"oauthErrorDescription", nullptr}}},
      {"no colon here",
       {{"code", "desktop-google-auth/failed"},
        {"message", "no colon here"},
        {"oauthError", nullptr},
        {"oauthErrorDescription", nullptr}}},
      {"{\"code\":\"x\"}",
       {{"code", "{\"code\""},
        {"message", "\"x\"}"},
        {"oauthError", nullptr},
        {"oauthErrorDescription", nullptr}}},
  };
  for (const auto& [text, record] : cases)
    EXPECT_EQ(desktop_auth_error_from_text(text).to_json(), record) << text;
}

}  // namespace
