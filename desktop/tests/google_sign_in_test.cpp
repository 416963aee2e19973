// The whole desktop Google sign-in against loopback fakes of Google, the
// desktop authentication service and the browser.

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "auth/attempt_secrets.hpp"
#include "auth/callback_pages.hpp"
#include "core/jwt.hpp"
#include "core/net/url.hpp"
#include "sign_in_rig.hpp"

namespace {

using glimmet::fakes::FakeGoogleConsent;
using glimmet::fakes::FakeResponse;
using glimmet::testing::kDesktopClientId;
using glimmet::testing::SignInRig;
using nlohmann::json;
namespace net = glimmet::net;

// The account the fakes sign in; its sub is looked for in the token at the end.
const glimmet::fakes::GoogleUser kUser{"109876543210", "desk@example.test", true, "Desk User", ""};

// Splits the part after "?" at each "&" and decodes the values, but not the names. For "a=1&b=2"
// the first pass stores a and moves on to position 4; the second finds no further "&", stores b
// and leaves the loop. A repeated name keeps its last value. Expects a well-formed query, with
// values that can be decoded.
std::map<std::string, std::string> query_of(const std::string& url) {
  auto parameters = FakeGoogleConsent::Parameters();
  auto query = url.substr(url.find('?') + 1);
  std::size_t at = 0;
  while (at <= query.size()) {
    auto amp = query.find('&', at);
    auto pair = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
    auto eq = pair.find('=');
    parameters[pair.substr(0, eq)] = *net::url_decode(pair.substr(eq + 1), true);
    if (amp == std::string::npos) break;
    at = amp + 1;
  }
  return parameters;
}

// Google's answer as the consent page redirects with it.
void redirect_with(
    SignInRig& rig,
    std::function<std::string(const std::string& state, const std::string& code)> query) {
  // The callback gets the true state and a fresh code, and the text it returns becomes the whole
  // query of the redirect. A case can therefore forge, drop or keep either of them. It is captured
  // by copy because the redirect happens after this function has returned.
  rig.consent.redirect_with(
      [query](const FakeGoogleConsent::Parameters& p, const std::string& code) {
        return query(p.at("state"), code);
      });
}

// The service hands back a token made from these claims.
void issue_token(SignInRig& rig, std::function<std::string(json claims)> sign) {
  // The claims start out valid for this user, client and attempt, nonce included, so a case
  // changes just the one it is about. The sign callback also picks the key, which allows tokens
  // that Google did not sign.
  rig.service.issue_tokens_with([&rig, sign](const glimmet::fakes::DesktopAuthAttempt& attempt) {
    return sign(rig.google.claims(kUser, kDesktopClientId, attempt.nonce));
  });
}

TEST(DesktopSignIn, ReturnsTheVerifiedTokenAndAnswersTheBrowser) {
  SignInRig rig;
  rig.browser.fetch_icon_before_redirect(true);
  // The client ID is padded with blanks and a tab. Both the audience and the client_id compared
  // below are the bare ID, so it has to be trimmed before use.
  auto outcome = rig.run("  " + kDesktopClientId + "\t");
  ASSERT_TRUE(outcome.ok()) << outcome.error();

  auto claims = glimmet::core::decode_jwt(*outcome)->claims;
  EXPECT_EQ(claims["aud"], kDesktopClientId);
  EXPECT_EQ(claims["sub"], kUser.sub);

  // The consent page got every parameter, in order.
  auto opened = rig.browser.visits().at(0).url;
  auto query = opened.substr(opened.find('?') + 1);
  std::vector<std::string> names;
  // Collects the names in the order they were sent, which the sorted map of query_of would lose.
  // For the last pair amp is npos, and substr cuts the huge length down to the end of the text.
  for (std::size_t at = 0; at < query.size();) {
    auto amp = query.find('&', at);
    auto pair = query.substr(at, amp - at);
    names.push_back(pair.substr(0, pair.find('=')));
    at = amp == std::string::npos ? query.size() : amp + 1;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "scope",
                                             "state", "nonce", "code_challenge",
                                             "code_challenge_method", "prompt"}));
  // Looked up in the raw query because decoding would hide how the blanks were written. The "&" on
  // both sides makes sure the scope has no further words.
  EXPECT_NE(query.find("&scope=openid+email+profile&"), std::string::npos);
  auto consent = query_of(opened);
  EXPECT_EQ(consent["client_id"], kDesktopClientId);
  EXPECT_EQ(consent["prompt"], "select_account");
  // The same nonce went out in the browser's request and came back inside the token, which ties
  // the token to this attempt.
  EXPECT_EQ(claims["nonce"], consent["nonce"]);
  EXPECT_TRUE(consent["redirect_uri"].starts_with("http://127.0.0.1:"));
  EXPECT_EQ(consent["redirect_uri"].find('/', 7), std::string::npos);

  // The verifier handed to the service belongs to the challenge Google saw.
  auto exchange = rig.service.last_exchange();
  // PKCE allows a verifier of 43 to 128 characters.
  EXPECT_EQ(exchange["pkceVerifier"].size(), 86u);
  // The browser's address carries just the challenge; the verifier goes to the service alone.
  // Hashing it again here proves that the two belong together.
  EXPECT_EQ(glimmet::host::auth::pkce_s256_challenge(exchange["pkceVerifier"]),
            consent["code_challenge"]);

  // The icon request got the 404 and the wait went on to the callback.
  auto visits = rig.callback_visits();
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_TRUE(visits[0].url.ends_with("/favicon.ico"));
  EXPECT_EQ(visits[0].raw_response, glimmet::host::auth::not_found_response());
  EXPECT_EQ(visits[1].raw_response, glimmet::host::auth::result_page_response(true));
  EXPECT_EQ(rig.diagnostics.str(), "");

  // The guard was cleared: the next sign-in runs.
  EXPECT_TRUE(rig.run().ok());
}

// What the browser received at the callback address: a result page for success or failure, a
// connection that ended without a single byte (closed), or nothing because the address was never
// visited (none).
enum class Page { success, failure, closed, none };

// One way to fail. The arrange step changes a fresh rig before the sign-in runs; the code and the
// message must then match the error record exactly, since the user sees that text.
struct FailureCase {
  const char* name;
  std::function<void(SignInRig&)> arrange;
  std::string code;
  std::string message;
  Page page;
};

// Signs correctly, but with a key Google never published. The caller picks the key ID, so the
// token can claim a known key or an unknown one. The key is made once and kept, because generating
// 2048 bits is slow.
std::string sign_with_other_key(const json& claims, const std::string& kid) {
  static const auto other = glimmet::core::RsaPrivateKey::generate(2048);
  return glimmet::core::sign_rs256(claims, other, kid);
}

const std::string kUnverified = "The Google identity token could not be verified.";

TEST(DesktopSignIn, FailsWithTheRightRecordAndPage) {
  // Signs a throwaway token just to read the ID of Google's current key from its header.
  const auto google_kid = [](SignInRig& rig) {
    return *glimmet::core::jwt_kid(rig.google.id_token(kUser, kDesktopClientId));
  };
  const FailureCase cases[] = {
      {"state mismatch",
       [](SignInRig& rig) {
         // The code is genuine, so the state alone causes the refusal.
         redirect_with(rig, [](auto&, auto& code) { return "state=forged&code=" + code; });
       },
       "desktop-google-auth/invalid-state", "The authentication response could not be verified.",
       Page::failure},
      {"error without state",
       [](SignInRig& rig) {
         // Without a state even an error report is not believed: the answer is "invalid-state",
         // not "oauth-error", so the state is checked before the error is read. The next case
         // sends the same error with the right state and gets it reported.
         redirect_with(rig, [](auto&, auto&) { return "error=access_denied"; });
       },
       "desktop-google-auth/invalid-state", "The authentication response could not be verified.",
       Page::failure},
      {"user declined",
       [](SignInRig& rig) {
         redirect_with(rig,
                       [](auto& state, auto&) { return "error=access_denied&state=" + state; });
       },
       "desktop-google-auth/oauth-error", "Google OAuth failed: access_denied", Page::failure},
      {"missing code",
       [](SignInRig& rig) {
         // The state is right, but there is neither a code nor an error. The browser gets no page
         // in this case; the connection just closes.
         redirect_with(rig, [](auto& state, auto&) { return "state=" + state + "&scope=openid"; });
       },
       "desktop-google-auth/missing-code", "Google did not return an authorization code.",
       Page::closed},
      {"wrong nonce",
       [](SignInRig& rig) {
         issue_token(rig, [&rig](json claims) {
           // Signed with Google's real key, so the signature holds and the nonce is what fails.
           claims["nonce"] = "another-attempt";
           return rig.google.sign(claims);
         });
       },
       "desktop-google-auth/invalid-nonce",
       "The authentication response did not match this sign-in attempt.", Page::failure},
      {"no nonce",
       [](SignInRig& rig) {
         issue_token(rig, [&rig](json claims) {
           // A missing nonce has to count as a wrong one; otherwise a token from elsewhere could
           // pass by leaving it out.
           claims.erase("nonce");
           return rig.google.sign(claims);
         });
       },
       "desktop-google-auth/invalid-nonce",
       "The authentication response did not match this sign-in attempt.", Page::failure},
      {"wrong audience",
       [](SignInRig& rig) {
         issue_token(rig, [&rig](json claims) {
           // A genuine Google token made for another application must not sign anyone in here.
           claims["aud"] = "9999-other.apps.googleusercontent.com";
           return rig.google.sign(claims);
         });
       },
       "desktop-google-auth/invalid-id-token", kUnverified, Page::failure},
      {"expired beyond the leeway",
       [](SignInRig& rig) {
         issue_token(rig, [&rig](json claims) {
           // Token times are in seconds, so this one expired two minutes before it was issued,
           // more than the allowed clock difference.
           claims["exp"] = claims["iat"].get<long>() - 120;
           return rig.google.sign(claims);
         });
       },
       "desktop-google-auth/invalid-id-token", kUnverified, Page::failure},
      {"foreign issuer",
       [](SignInRig& rig) {
         issue_token(rig, [&rig](json claims) {
           claims["iss"] = "https://accounts.example.com";
           return rig.google.sign(claims);
         });
       },
       "desktop-google-auth/invalid-id-token", kUnverified, Page::failure},
      {"bad signature",
       [google_kid](SignInRig& rig) {
         // The token names Google's real key, so the lookup succeeds and the signature check is
         // what fails. With an unknown key ID, as in the next case, the lookup itself fails and
         // has an error code of its own.
         auto kid = google_kid(rig);
         issue_token(rig, [kid](json claims) { return sign_with_other_key(claims, kid); });
       },
       "desktop-google-auth/invalid-id-token", kUnverified, Page::failure},
      {"unknown kid",
       [](SignInRig& rig) {
         issue_token(rig, [](json claims) { return sign_with_other_key(claims, "rotated-away"); });
       },
       "desktop-google-auth/unknown-signing-key", "Google's matching signing key was not found.",
       Page::failure},
      {"not a token",
       [](SignInRig& rig) {
         // This text is short and not empty, so it is accepted from the service and fails when it
         // is decoded as a token. The empty and the oversized one are blamed on the service's
         // answer instead.
         rig.service.issue_tokens_with([](auto&) { return std::string("not-a-jwt"); });
       },
       "desktop-google-auth/invalid-id-token", "Google returned an invalid identity token.",
       Page::failure},
      {"empty token",
       [](SignInRig& rig) { rig.service.issue_tokens_with([](auto&) { return std::string(); }); },
       "desktop-google-auth/backend-invalid-response",
       "The desktop authentication service returned invalid identity information.", Page::failure},
      {"oversized token",
       [](SignInRig& rig) {
         rig.service.issue_tokens_with([](auto&) { return std::string(16385, 'a'); });
       },
       "desktop-google-auth/backend-invalid-response",
       "The desktop authentication service returned invalid identity information.", Page::failure},
      {"signing keys refused",
       [](SignInRig& rig) {
         // Replaces the fake's key route. A refused request counts as a network error, while the
         // next case answers 200 with a body that is not a key set and gets a different code.
         rig.google_server.route("GET", "/oauth2/v3/certs",
                                 [](auto&) { return FakeResponse::json(503, "{}"); });
       },
       "desktop-google-auth/network", "Google did not provide its signing keys.", Page::failure},
      {"signing keys unreadable",
       [](SignInRig& rig) {
         rig.google_server.route("GET", "/oauth2/v3/certs", [](auto&) {
           return FakeResponse::json(200, R"({"keys":"none"})");
         });
       },
       "desktop-google-auth/invalid-key-set", "Google's signing keys could not be read.",
       Page::failure},
      {"exchange refused with the service's own error",
       [](SignInRig& rig) {
         // The code has the application's own prefix, so code and message are passed on to the
         // user, but the message is cut from 400 characters to 300.
         rig.service.answer_exchange_with(glimmet::fakes::desktop_auth_error(
             400, "desktop-google-auth/code-exchange-failed", std::string(400, 'm')));
       },
       "desktop-google-auth/code-exchange-failed", std::string(300, 'm'), Page::failure},
      {"exchange refused without an envelope",
       [](SignInRig& rig) {
         // A gateway's HTML page holds no error record, so a general message takes its place and
         // the HTML is not shown.
         rig.service.answer_exchange_with(FakeResponse{502, {}, "<html>Bad gateway</html>"});
       },
       "desktop-google-auth/backend-failed",
       "The desktop authentication service could not complete sign-in.", Page::failure},
      {"attempt refused with a foreign code",
       [](SignInRig& rig) {
         // The code lacks the "desktop-google-auth/" prefix, so neither it nor its message is
         // passed on. No page is expected because the attempt is created before the browser opens.
         rig.service.answer_create_with(
             glimmet::fakes::desktop_auth_error(503, "unavailable", "Down for maintenance."));
       },
       "desktop-google-auth/backend-unavailable",
       "The desktop authentication service could not create a sign-in attempt.", Page::none},
      {"attempt refused with an empty message",
       [](SignInRig& rig) {
         // The prefix is right this time, but nothing readable is left of a message made of blanks
         // and a control character, so the general error is used.
         rig.service.answer_create_with(glimmet::fakes::desktop_auth_error(
             503, "desktop-google-auth/not-configured", " \x01 "));
       },
       "desktop-google-auth/backend-unavailable",
       "The desktop authentication service could not create a sign-in attempt.", Page::none},
      {"malformed attempt id",
       [](SignInRig& rig) {
         // The status is 200, so it is the form of the ID that gets checked. The next case fails a
         // step earlier, as its body is not JSON at all.
         rig.service.answer_create_with(FakeResponse::json(200, R"({"attemptId":"short"})"));
       },
       "desktop-google-auth/backend-invalid-response",
       "The desktop authentication service returned an invalid attempt.", Page::none},
      {"attempt answer not JSON",
       [](SignInRig& rig) {
         rig.service.answer_create_with(FakeResponse{200, {}, "ok"});
       },
       "desktop-google-auth/backend-invalid-response",
       "The desktop authentication service returned an invalid response.", Page::none},
      {"service unreachable",
       [](SignInRig& rig) { rig.settings.service_url = "http://127.0.0.1:1/v1/desktopAuth"; },
       "desktop-google-auth/backend-unavailable",
       "The desktop authentication service could not be reached.", Page::none},
      {"authorization endpoint invalid",
       [](SignInRig& rig) { rig.settings.authorization_endpoint = "accounts.example/auth"; },
       "desktop-google-auth/configuration", "The Google authorization endpoint is invalid.",
       Page::none},
      {"browser refuses",
       [](SignInRig& rig) {
         // Answers as a system without a usable browser would. The co_return is what makes this
         // lambda a coroutine.
         rig.open_browser = [](const std::string&) -> net::awaitable<bool> { co_return false; };
       },
       "desktop-google-auth/browser-open-failed",
       "Glimmet Den could not open your default browser.", Page::none},
      {"no callback in time",
       [](SignInRig& rig) {
         // A short wait keeps the test quick. The consent page below answers without redirecting,
         // like a user who never picks an account, so the callback stays silent until the time is
         // up.
         rig.settings.callback_wait = std::chrono::milliseconds(300);
         rig.google_server.route("GET", std::string(FakeGoogleConsent::kAuthorizePath), [](auto&) {
           return FakeResponse{200, {}, "<html>Choose an account</html>"};
         });
       },
       "desktop-google-auth/timeout", "Google sign-in timed out. Please try again.", Page::none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each case, so replaced routes and changed settings do not leak into the next
    // one.
    SignInRig rig;
    c.arrange(rig);
    auto outcome = rig.run();
    // A failure here ends the whole test, not just this case; the trace above tells which one it
    // was.
    ASSERT_FALSE(outcome.ok());
    auto record = SignInRig::record(outcome);
    EXPECT_EQ(record["code"], c.code);
    EXPECT_EQ(record["message"], c.message);
    auto visits = rig.callback_visits();
    switch (c.page) {
      case Page::failure:
        // Checked with ASSERT because the next line indexes the list.
        ASSERT_EQ(visits.size(), 1u);
        EXPECT_EQ(visits[0].raw_response, glimmet::host::auth::result_page_response(false));
        break;
      case Page::closed:
        ASSERT_EQ(visits.size(), 1u);
        EXPECT_EQ(visits[0].raw_response, "");
        break;
      case Page::success:
      case Page::none:
        EXPECT_TRUE(visits.empty());
        break;
    }
  }
}

TEST(DesktopSignIn, ReportsGooglesErrorSanitisedWithOneDiagnosticLine) {
  SignInRig rig;
  // Holds what an error text could smuggle in: leading blanks, markup, a terminal escape sequence,
  // a line break that would start a forged log line, and excess length.
  const std::string hostile =
      "  <script>alert('x')</script>\x1b[2J\r\nInjected: yes" + std::string(600, 'z');
  redirect_with(rig, [&](auto& state, auto&) {
    // The encoded line break after the error code is dropped as well, since the record below holds
    // a plain "access_denied".
    return "state=" + state +
           "&error=access_denied%0A&error_description=" + net::url_encode(hostile);
  });
  auto outcome = rig.run();
  ASSERT_FALSE(outcome.ok());
  // The escape character and the line break are gone, while the markup stays as plain text. The
  // result has 43 + 455 = 498 characters; with the two leading blanks that makes 500, which fits a
  // cut at 500 followed by trimming.
  auto description = "<script>alert('x')</script>[2JInjected: yes" + std::string(455, 'z');
  EXPECT_EQ(SignInRig::record(outcome),
            (json{{"code", "desktop-google-auth/oauth-error"},
                  {"message", "Google OAuth failed: access_denied\n" + description},
                  {"oauthError", "access_denied"},
                  {"oauthErrorDescription", description}}));
  auto line = rig.diagnostics.str();
  // Just the line's own ending is left, so the hostile text cannot add a second entry to the log.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  EXPECT_NE(line.find("access_denied"), std::string::npos);
  EXPECT_NE(line.find(description), std::string::npos);
}

TEST(DesktopSignIn, RefusesClientIdsWithTheWrongEndingAndKeepsTheGuardClear) {
  // Blanks alone count as empty. The bare suffix has no ID in front of it, and the last one
  // contains the suffix but does not end with it.
  for (const char* id : {"", "   ", "1234-desk.apps.example.com", "apps.googleusercontent.com",
                         "x.apps.googleusercontent.com.evil"}) {
    SignInRig rig;
    auto outcome = rig.run(id);
    ASSERT_FALSE(outcome.ok()) << id;
    EXPECT_EQ(SignInRig::record(outcome)["code"], "desktop-google-auth/not-configured") << id;
    // The refusal comes before a browser is opened.
    EXPECT_TRUE(rig.browser.visits().empty());
  }
  // Runs after the refusals above. Had one of them left the guard set, this would fail as
  // "in-progress".
  SignInRig rig;
  EXPECT_TRUE(rig.run().ok());
}

// A second sign-in while the first waits for the browser fails at once; the
// first one still completes with its token.
TEST(DesktopSignIn, AllowsOneSignInAtATime) {
  SignInRig rig;
  // Guards the text below, which the fake server's handler writes while the second coroutine polls
  // it.
  std::mutex mutex;
  std::string shown;  // the consent request the user has on screen
  rig.google_server.route("GET", std::string(FakeGoogleConsent::kAuthorizePath),
                          [&](const glimmet::fakes::FakeRequest& request) {
                            std::lock_guard lock(mutex);
                            // Keeps the address of the request instead of redirecting, which holds
                            // the first sign-in open until the test approves it by hand.
                            shown = rig.google_server.base_url() + request.target;
                            return FakeResponse{200, {}, "<html>Choose an account</html>"};
                          });
  auto consent_shown = [&] {
    std::lock_guard lock(mutex);
    return shown;
  };

  net::asio::io_context io;
  std::optional<glimmet::testing::SignInOutcome> first, second;
  std::thread user;
  // A coroutine lambda reaches its captures through the lambda object, so both are named variables
  // that live until io.run() returns. A temporary would be gone at the first suspension.
  auto run_first = [&]() -> net::awaitable<void> {
    auto signing = glimmet::host::auth::sign_in_with_google(rig.settings, kDesktopClientId,
                                                            rig.open_browser, rig.diagnostics);
    first.emplace(co_await std::move(signing));
  };
  auto run_second = [&]() -> net::awaitable<void> {
    net::asio::steady_timer pause(io);
    // Once the consent page has been requested, the first sign-in is sure to hold the guard. The
    // timer yields between checks; a plain sleep would block the single thread that the first
    // sign-in needs to get this far.
    while (consent_shown().empty()) {
      pause.expires_after(std::chrono::milliseconds(10));
      co_await pause.async_wait(net::asio::use_awaitable);
    }
    auto signing = glimmet::host::auth::sign_in_with_google(rig.settings, kDesktopClientId,
                                                            rig.open_browser, rig.diagnostics);
    second.emplace(co_await std::move(signing));
    // Now the user approves the first attempt.
    auto request = query_of(consent_shown());
    // The consent page was replaced, so the test issues the code itself. It is bound to the
    // challenge and nonce of the first request, or the exchange and the nonce check would fail
    // later.
    auto code = rig.google.issue_code({request["client_id"], request["redirect_uri"],
                                       request["code_challenge"], request["nonce"], kUser});
    // The redirect address has no path, so the slash is added here.
    auto callback = request["redirect_uri"] + "/?state=" + request["state"] + "&code=" + code;
    // The reply to this request comes from the first sign-in, which runs on the current thread.
    // Waiting for it here would block both, so another thread sends it. The address is copied
    // because this coroutine's locals may be gone by then.
    user = std::thread([callback] { glimmet::fakes::http_get(callback); });
  };
  net::asio::co_spawn(io, run_first(), net::asio::detached);
  net::asio::co_spawn(io, run_second(), net::asio::detached);
  // Returns once both sign-ins have finished, as nothing is then left to do.
  io.run();
  // Destroying a thread that was not joined would end the program.
  user.join();

  ASSERT_TRUE(second.has_value());
  // The two OAuth fields are present but null when the error did not come from Google.
  EXPECT_EQ(SignInRig::record(*second),
            (json{{"code", "desktop-google-auth/in-progress"},
                  {"message", "Another Google sign-in is already active."},
                  {"oauthError", nullptr},
                  {"oauthErrorDescription", nullptr}}));
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->ok()) << first->error();
  // The guard is clear again: the next call gets past it (and stops at the
  // client ID, which is checked after the guard).
  EXPECT_EQ(SignInRig::record(rig.run("not-a-client-id"))["code"],
            "desktop-google-auth/not-configured");
}

}  // namespace
