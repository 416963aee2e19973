// Linking a Google calendar in the real desktop window (run under Xvfb): the
// member signs up on the sign-in screen, turns on "Sync Calendar" and picks
// the Google Calendar tile; the host runs the consent in the system browser
// (the system's own opener, pointed at a loopback browser program), the
// real API service's desktop authentication service exchanges the code at
// the loopback Google, and the account appears in the settings card.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "platform/gtk/tests/chat_services.hpp"
#include "platform/gtk/tests/sign_up_steps.hpp"
#include "platform/gtk/tests/window_script.hpp"
#include "tests/fakes/google_consent.hpp"

namespace {

using namespace glimmet::platform::gtk::testing;

const std::string kClientSecret = "desktop-calendar-secret";
// The Google account that approves the consent. The "account linked" step spells the address out
// again in its selector, so change both together.
const std::string kEmail = "cal@gmail.test";

// The system's opener finds this program as the default web browser.
void install_default_browser(const std::filesystem::path& data,
                             const std::filesystem::path& config) {
  std::filesystem::create_directories(data / "applications");
  std::filesystem::create_directories(config);
  std::ofstream(data / "applications" / "glimmet-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test Browser\nNoDisplay=true\n"
      << "Exec=" << glimmet::testing::program_path("glimmet-fake-browser").string() << " %u\n"
      << "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
  std::ofstream(config / "mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=glimmet-test-browser.desktop\n"
      << "x-scheme-handler/https=glimmet-test-browser.desktop\n";
}

TEST(DesktopCalendar, LinksAGoogleCalendarThroughTheSystemBrowser) {
  paint_pages_into_the_window();
  TempFolder profile;
  setenv("XDG_DATA_HOME", (profile.path() / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (profile.path() / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (profile.path() / "cache").c_str(), 1);
  install_default_browser(profile.path() / "data", profile.path() / "config");

  // Google: consent page, token endpoint and signing keys on the loopback.
  glimmet::fakes::FakeServer google_server;
  glimmet::fakes::FakeGoogleOAuth google{google_server};
  glimmet::fakes::FakeGoogleConsent consent{google_server, google};
  google.add_client(GLIMMET_DESKTOP_CLIENT_ID, kClientSecret);
  consent.approve_as({"cal-sub", kEmail, true, "Cal", ""});

  // The API service with its desktop authentication service.
  glimmet::testing::ServerProcess server({
      {"SERVICE_ENV", "production"},
      {"STATIC_DIR", GLIMMET_STATIC_DIR},
      {"CLOUD_GOOGLE_DESKTOP_CLIENT_ID", GLIMMET_DESKTOP_CLIENT_ID},
      {"CLOUD_GOOGLE_DESKTOP_CLIENT_SECRET", kClientSecret},
      {"CLOUD_GOOGLE_TOKEN_URL", google.token_url()},
      {"CLOUD_GOOGLE_JWKS_URL", google.jwks_url()},
  });
  const std::string origin = server.origin();
  setenv("GLIMMET_GOOGLE_AUTH_URL", consent.authorization_url().c_str(), 1);
  setenv("GLIMMET_GOOGLE_JWKS_URL", google.jwks_url().c_str(), 1);

  Script script;
  SignUpSteps sign_up;
  PageProbe workspace, settings, linking, linked;
  std::optional<std::string> shot;

  sign_up.add_to(script, {.name = "Cal", .email = "desk-calendar@example.test"});
  script.step("workspace", workspace.until(script, R"JS(
                return !!document.querySelector('nav[aria-label="Workspace"]');
              )JS"));
  script.step("calendar sync on in settings",
              settings.until(script, std::string(kPageHelpers) + R"JS(
                if (!document.querySelector('[role="dialog"][aria-labelledby="settings-title"]')) {
                  button('Settings')?.click();
                  return false;
                }
                const card = document.querySelector('fieldset[aria-label="Calendar Synchronization"]');
                if (!card) return false;
                const toggle = card.querySelector('input[role="switch"]');
                if (!toggle.checked) toggle.click();
                const view = button('View Synced Accounts');
                if (view) view.click();
                return !!Array.from(card.querySelectorAll('h4'))
                  .find((h) => h.textContent === 'Currently Synced Accounts (0/5)');
              )JS"));
  script.step("Google Calendar tile picked", linking.until(script, std::string(kPageHelpers) + R"JS(
                const tile = button('📅 Google Calendar');
                if (!tile || !(await enabled(tile))) return false;
                tile.click();
                return true;
              )JS"));
  script.step("account linked", linked.until(script, R"JS(
                const row = document.querySelector('[data-linked-account="cal@gmail.test"]');
                const notice = Array.from(document.querySelectorAll('[data-notice-id]'))
                  .map((n) => n.textContent).join('|');
                if (!row || !notice.includes('Google account added!')) return null;
                return {
                  expired: row.textContent.includes('Expired'),
                  count: document.querySelector('#synced-accounts-title')?.textContent,
                };
              )JS"));
  script.step("linked account in the window", after_polls(3), [&] {
    shot = save_screenshot(script.window, GLIMMET_ARTIFACTS "/desktop-calendar.png") ? "saved"
                                                                                     : "failed";
    gtk_window_close(GTK_WINDOW(script.window));
  });
  script.start();

  const auto [status, errors] = run_host(origin);

  ASSERT_TRUE(script.failures.empty())
      << script.failures.front() << "\nlast answer: " << linked.answer.value_or("-")
      << "\nserver:\n"
      << server.output();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(shot.value_or("none"), "saved");
  EXPECT_EQ(linked.answer.value_or(""),
            R"J({"expired":false,"count":"Currently Synced Accounts (1/5)"})J");
  // The desktop authentication service redeemed the code, for the calendar scope.
  EXPECT_EQ(google_server.count("POST", "/token"), 1u);
  const auto tokens = google.access_tokens_of(kEmail);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_NE(google.access_grant(tokens[0])->scope.find("auth/calendar.events"), std::string::npos);
}

}  // namespace
