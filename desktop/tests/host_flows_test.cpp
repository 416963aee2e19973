// The desktop sign-in and the update commands through the whole host, as the
// UI drives them over the bridge: the sign-in against the real glimmet-cloud
// desktop authentication service, Google and the browser as loopback fakes;
// updates against a loopback release service.

#include <gtest/gtest.h>

#include "bridge/scripts.hpp"
#include "core/jwt.hpp"
#include "host_under_test.hpp"
#include "minisign_tool.hpp"
#include "tests/fakes/fake_browser.hpp"
#include "tests/fakes/google_calendar.hpp"
#include "tests/fakes/google_consent.hpp"
#include "tests/fakes/release_service.hpp"
#include "tests/support/services.hpp"

namespace {

using glimmet::fakes::FakeResponse;
using glimmet::testing::HostUnderTest;
using nlohmann::json;

// The fake Google, the cloud service and the calls from the page all use this one id, and it comes
// back as the token's audience.
const std::string kClientId = "5678-desktop.apps.googleusercontent.com";

// The members are built in the order they are declared, and that order matters: the cloud process
// needs the addresses of the fake Google, and the host needs those of the consent page and the
// cloud. They are destroyed in reverse, so the host goes before the browser that its URL opener
// calls.
class SignInThroughTheHost : public ::testing::Test {
 protected:
  SignInThroughTheHost() {
    // The same id and secret are handed to the cloud process below; the two have to agree for a
    // code to be redeemed.
    google.add_client(kClientId, "desktop-client-secret");
    // The opener runs on the host's loop thread, and what the browser returns becomes the result
    // of open_url.
    host.platform.set_url_opener([this](const std::string& url) { return browser.open(url); });
  }

  glimmet::fakes::FakeServer google_server;
  glimmet::fakes::FakeGoogleOAuth google{google_server};
  glimmet::fakes::FakeGoogleConsent consent{google_server, google};
  glimmet::testing::CloudProcess cloud{{
      {"CLOUD_GOOGLE_DESKTOP_CLIENT_ID", kClientId},
      {"CLOUD_GOOGLE_DESKTOP_CLIENT_SECRET", "desktop-client-secret"},
      {"CLOUD_GOOGLE_TOKEN_URL", google.token_url()},
      {"CLOUD_GOOGLE_JWKS_URL", google.jwks_url()},
  }};
  glimmet::fakes::FakeBrowser browser;
  HostUnderTest host{{
      {"GLIMMET_GOOGLE_AUTH_URL", consent.authorization_url()},
      {"GLIMMET_GOOGLE_JWKS_URL", google.jwks_url()},
      {"GLIMMET_DESKTOP_AUTH_URL", cloud.origin() + "/cloud/v1/desktopAuth"},
  }};
};

TEST_F(SignInThroughTheHost, ReturnsTheTokenGoogleIssuedForTheCode) {
  auto answer = host.call("google_oauth_desktop", {{"clientId", kClientId}});
  // Visits are read further down, so the browser has to finish its last page first.
  browser.wait_until_idle();
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  auto token = answer["value"]["idToken"].get<std::string>();
  auto claims = glimmet::core::decode_jwt(token)->claims;
  EXPECT_EQ(claims["aud"], kClientId);
  // The service, not the host, redeemed the code at Google's token endpoint.
  EXPECT_EQ(google_server.count("POST", "/token"), 1u);
  auto visits = browser.visits();
  // The first visit is the consent page, which answers with a redirect; the second is that
  // redirect followed back to the page that tells the user to return.
  ASSERT_EQ(visits.size(), 2u);
  EXPECT_EQ(visits[0].status, 302);
  EXPECT_NE(visits[1].raw_response.find("<title>Authentication complete</title>"),
            std::string::npos);
}

TEST_F(SignInThroughTheHost, AnswersFailuresAsTheFourKeyRecord) {
  // The redirect repeats the state it was given, so the sign-in fails because of the error
  // parameter and not because of a state that does not match.
  consent.redirect_with([](const auto& parameters, const auto&) {
    return "error=access_denied&state=" + parameters.at("state");
  });
  auto declined = host.call("google_oauth_desktop", {{"clientId", kClientId}});
  // Comparing the whole record also catches an extra or absent key: the description is present as
  // null although the redirect carried none.
  EXPECT_EQ(declined, (json{{"ok", false},
                            {"error",
                             {{"code", "desktop-google-auth/oauth-error"},
                              {"message", "Google OAuth failed: access_denied"},
                              {"oauthError", "access_denied"},
                              {"oauthErrorDescription", nullptr}}}}));

  // The service's own refusal reaches the UI: Google refuses a code it never
  // issued, and the service answers its error record.
  consent.redirect_with([](const auto& parameters, const auto&) {
    // The state is right and a code is present, so the redirect itself is accepted and the failure
    // comes later, in the exchange.
    return "state=" + parameters.at("state") + "&code=4/never-issued";
  });
  auto refused = host.call("google_oauth_desktop", {{"clientId", kClientId}});
  EXPECT_EQ(refused["error"]["code"], "desktop-google-auth/code-exchange-failed") << refused;
  // Null because the redirect reported no error; this field is not filled from the failed
  // exchange.
  EXPECT_EQ(refused["error"]["oauthError"], nullptr);

  auto unconfigured = host.call("google_oauth_desktop", {{"clientId", ""}});
  EXPECT_EQ(unconfigured["error"]["code"], "desktop-google-auth/not-configured");
  // Lets the browser finish before the fixture takes its servers down.
  browser.wait_until_idle();
}

TEST_F(SignInThroughTheHost, LinksACalendarWithTheCalendarScopeAndAnswersItsAccessToken) {
  glimmet::fakes::FakeServer api_server;
  glimmet::fakes::FakeGoogleCalendar calendar{api_server, google};
  // The account approved here and the owner of the event below share one address, which is how the
  // token obtained by the host leads to that event.
  consent.approve_as({"cal-sub", "cal@gmail.test", true, "Cal", ""});
  calendar.add_event("cal@gmail.test", {{"summary", "Linked"},
                                        {"start", {{"dateTime", "2026-03-02T09:00:00Z"}}},
                                        {"end", {{"dateTime", "2026-03-02T09:30:00Z"}}}});

  auto answer = host.call("google_calendar_oauth_desktop", {{"clientId", kClientId}});
  browser.wait_until_idle();
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  const auto claims =
      glimmet::core::decode_jwt(answer["value"]["idToken"].get<std::string>())->claims;
  EXPECT_EQ(claims["email"], "cal@gmail.test");
  EXPECT_EQ(claims["aud"], kClientId);

  // The consent asked for the calendar; the access token opens it.
  const auto visits = browser.visits();
  ASSERT_FALSE(visits.empty());
  // The query is form-encoded: spaces between scopes become "+", and ":" and "/" become "%3A" and
  // "%2F".
  EXPECT_NE(visits[0].url.find("scope=openid+email+profile+https%3A%2F%2Fwww.googleapis.com%2F"
                               "auth%2Fcalendar.events"),
            std::string::npos)
      << visits[0].url;
  glimmet::net::HttpClient http;
  glimmet::net::HttpRequest list;
  list.url = calendar.base_url() + std::string(glimmet::fakes::FakeGoogleCalendar::kEventsPath);
  list.headers = {{"Authorization", "Bearer " + answer["value"]["accessToken"].get<std::string>()}};
  glimmet::net::asio::io_context io;
  std::optional<std::string> listed;
  // The coroutine captures locals by reference. That holds because io.run() below returns only
  // after it has finished, while those locals are still in scope.
  glimmet::net::asio::co_spawn(
      io,
      [&]() -> glimmet::net::awaitable<void> {
        auto sending = http.send(std::move(list));
        auto reply = co_await std::move(sending);
        // Stays empty when the request fails or the status is not a success, which the assertion
        // after the run reports.
        if (reply && reply->success()) listed = reply->body;
      },
      glimmet::net::asio::detached);
  io.run();
  ASSERT_TRUE(listed.has_value());
  EXPECT_NE(listed->find("\"Linked\""), std::string::npos);

  // A plain sign-in still hands out the identity only.
  auto signed_in = host.call("google_oauth_desktop", {{"clientId", kClientId}});
  browser.wait_until_idle();
  // Runs after the calendar link on the same host, so it also shows that the wider scope does not
  // carry over to later sign-ins.
  EXPECT_FALSE(signed_in["value"].contains("accessToken")) << signed_in;
}

// A release service with one signed installer, and a host built against it.
class UpdatesThroughTheHost : public ::testing::Test {
 protected:
  // The file goes first because the manifest has to contain its address. The signature comes from
  // the caller, so a test can publish one that does not fit the installer.
  std::string publish(const std::string& version, const std::string& installer,
                      const std::string& signature) {
    auto url = releases.publish_file("glimmet-" + version + ".run", installer);
    releases.publish_manifest(
        {{"version", version},
         {"notes", "Signed release"},
         {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}});
    return url;
  }
  // The messages the page's progress channel received, in order.
  std::vector<json> channel_messages() {
    // Picks the channel calls out of the scripts run in the window and parses their second
    // argument. After the prefix, a script such as "3, {"event":"Finished"});" is cut behind the
    // first ", " and loses the closing ");", which leaves the JSON object.
    std::vector<json> messages;
    for (const auto& script : host.platform.record().scripts) {
      const std::string prefix = "window.__glimmetChannel && window.__glimmetChannel(";
      if (!script.starts_with(prefix)) continue;
      auto start = script.find(", ", prefix.size()) + 2;
      messages.push_back(json::parse(script.substr(start, script.size() - start - 2)));
    }
    return messages;
  }

  // Keys and release service come before the host, which takes the public key and the endpoint
  // from them when it is built.
  glimmet::testing::MinisignKeys keys;
  glimmet::fakes::FakeServer server;
  glimmet::fakes::FakeReleaseService releases{server};
  HostUnderTest host{{{"GLIMMET_UPDATE_ENDPOINT", releases.endpoint()},
                      {"GLIMMET_UPDATE_PUBLIC_KEY", keys.public_key_base64()}}};
};

TEST_F(UpdatesThroughTheHost, StartsTheVerifiedInstallerAndEndsWithZero) {
  // Nothing has been published yet: having no update is a successful answer with a null value, not
  // an error.
  EXPECT_EQ(host.call("update_check", {{"timeout", 15000}}),
            (json{{"ok", true}, {"value", nullptr}}));

  const std::string installer(150 * 1024, 'i');
  publish("1.2.0", installer, keys.sign_base64(installer));
  auto found = host.call("update_check", {{"timeout", 15000}});
  ASSERT_EQ(found["ok"], true) << found;
  EXPECT_EQ(found["value"]["version"], "1.2.0");
  EXPECT_EQ(found["value"]["currentVersion"], "1.1.7");
  EXPECT_EQ(found["value"]["body"], "Signed release");
  // The manifest above has no date, and the answer says so with null.
  EXPECT_EQ(found["value"]["date"], nullptr);

  // Sent without waiting, because no answer is expected. The rid is the handle that update_check
  // returned, and 3 is the number of the page's channel for progress messages.
  auto install = host.send("update_download_and_install", {{"rid", found["value"]["rid"]},
                                                           {"onEvent", {{"__glimmetChannel", 3}}}});
  // The installer runs and the program ends: the command is never answered.
  auto answered = host.answer(install);
  // The message is only built when the assertion fails, that is when there is an answer, so
  // dereferencing it there is valid.
  ASSERT_EQ(answered, std::nullopt) << *answered;
  EXPECT_EQ(host.wait_for_exit(), 0);

  auto started = host.platform.record().started_programs;
  ASSERT_EQ(started.size(), 1u);
  // An entry is the program followed by its arguments: the path of the downloaded installer, then
  // "--update".
  ASSERT_EQ(started[0].size(), 2u);
  EXPECT_EQ(started[0][1], "--update");
  EXPECT_EQ(glimmet::testing::read_file(started[0][0]), installer);

  auto messages = channel_messages();
  // Started, one or more Progress messages, and Finished.
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages.front(),
            (json{{"event", "Started"}, {"data", {{"contentLength", installer.size()}}}}));
  EXPECT_EQ(messages.back(), (json{{"event", "Finished"}}));
  std::size_t received = 0;
  // Skips the first and last message. The chunk lengths are sizes of single pieces, not running
  // totals, so their sum must reach the 153600 bytes of the installer.
  for (std::size_t i = 1; i + 1 < messages.size(); ++i) {
    EXPECT_EQ(messages[i]["event"], "Progress");
    received += messages[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, installer.size());
  // The installer outlives the program that started it, so the test removes the folder it was
  // saved in.
  std::filesystem::remove_all(std::filesystem::path(started[0][0]).parent_path());
}

TEST_F(UpdatesThroughTheHost, FailuresAreAnsweredAndNothingStarts) {
  const std::string installer(4096, 'i');
  // A well-formed signature by the right key, but over other bytes. The check still finds the
  // update, since the signature is compared only once the installer has been downloaded.
  publish("1.3.0", installer, keys.sign_base64(installer + "tampered"));
  auto found = host.call("update_check", {{"timeout", 15000}});
  ASSERT_EQ(found["ok"], true) << found;
  auto refused = host.call("update_download_and_install", {{"rid", found["value"]["rid"]},
                                                           {"onEvent", {{"__glimmetChannel", 1}}}});
  EXPECT_EQ(refused["error"]["code"], "desktop-update/install-failed");

  // A released handle is forgotten.
  EXPECT_EQ(host.call("update_release", {{"rid", found["value"]["rid"]}})["ok"], true);
  auto forgotten =
      host.call("update_download_and_install",
                {{"rid", found["value"]["rid"]}, {"onEvent", {{"__glimmetChannel", 2}}}});
  EXPECT_EQ(forgotten["error"]["code"], "desktop-update/install-failed");

  // A signed installer the system will not start.
  publish("1.3.1", installer, keys.sign_base64(installer));
  host.platform.refuse_program_starts("Permission denied");
  found = host.call("update_check", {{"timeout", 15000}});
  auto not_started =
      host.call("update_download_and_install",
                {{"rid", found["value"]["rid"]}, {"onEvent", {{"__glimmetChannel", 4}}}});
  EXPECT_NE(not_started["error"]["message"].get<std::string>().find("Permission denied"),
            std::string::npos);
  // Covers the three attempts above: wrong signature, released handle and refused start.
  EXPECT_TRUE(host.platform.record().started_programs.empty());

  // A server error must reach the page as a failure, not as the null that means there is no
  // update.
  releases.answer_manifest_with(FakeResponse::json(500, "{}"));
  auto failed = host.call("update_check", {{"timeout", 15000}});
  EXPECT_EQ(failed["error"]["code"], "desktop-update/check-failed");
}

TEST(RestartThroughTheHost, StartsTheProgramAgainAndEnds) {
  HostUnderTest host;
  // The arguments are an explicit empty object, because empty braces would make a JSON null.
  auto restart = host.send("app_restart", json::object());
  auto answered = host.answer(restart);
  ASSERT_EQ(answered, std::nullopt) << *answered;
  EXPECT_EQ(host.wait_for_exit(), 0);
  // One start with the executable's own path and no arguments.
  EXPECT_EQ(host.platform.record().started_programs,
            (std::vector<std::vector<std::string>>{{host.platform.executable_path()}}));
}

}  // namespace
