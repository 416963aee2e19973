// A self-update in the real desktop window (run under Xvfb), against the
// real API service and a loopback release service holding a newer signed
// release: a member signs up, the update dialog offers the release without
// being asked, "Download and Install" shows the download's progress, and
// the host starts the downloaded (test) installer and ends.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/gtk/tests/chat_services.hpp"
#include "platform/gtk/tests/sign_up_steps.hpp"
#include "platform/gtk/tests/window_script.hpp"
#include "tests/fakes/release_service.hpp"
#include "tests/minisign_tool.hpp"

namespace {

using namespace glimmet::platform::gtk::testing;
namespace fs = std::filesystem;

// The update dialog (other dialogs may be open beside it).
constexpr const char* kFindDialog = R"JS(
  const dialog = Array.from(document.querySelectorAll('[role="dialog"]'))
    .find((d) => d.querySelector('h2')?.textContent === 'Desktop Update Available');
)JS";

// What the update dialog shows, once it is there.
const std::string kDialogShown = std::string(kFindDialog) + R"JS(
  if (!dialog) return null;
  return { text: dialog.textContent };
)JS";

// Presses "Download and Install" once.
const std::string kInstall = std::string(kPageHelpers) + R"JS(
  if (window.__installPressed) return true;
  const install = button('Download and Install');
  if (!install || !(await enabled(install))) return false;
  install.click();
  window.__installPressed = true;
  return true;
)JS";

// The dialog's progress line and bar, once the line reads `expected`.
std::string downloading(const std::string& expected) {
  return std::string(kFindDialog) + "const expected = '" + expected + "';" + R"JS(
    const line = dialog?.querySelector('[role="status"]')?.textContent ?? '';
    window.__lastLine = line;
    if (line !== expected) return null;
    const bar = dialog.querySelector('[role="progressbar"] > div');
    return { line, width: bar?.style.width };
  )JS";
}

// A "run" installer that records how it was started.
std::string installer_writing(const fs::path& marker, std::size_t size) {
  std::string script = "#!/bin/sh\necho \"$@\" > '" + marker.string() + ".part'\nmv '" +
                       marker.string() + ".part' '" + marker.string() + "'\nexit 0\n#";
  while (script.size() < size) script += static_cast<char>('a' + script.size() % 26);
  return script + "\n";
}

// The marker's text once the installer has written it (it runs on its own
// after the host ends).
std::optional<std::string> wait_for_file(const fs::path& file) {
  for (int poll = 0; poll < kMaxPolls; ++poll) {
    if (fs::exists(file)) return glimmet::testing::read_file(file);
    g_usleep(kPollMs * 1000);
  }
  return std::nullopt;
}

TEST(DesktopUpdate, OffersTheNewReleaseAfterSignInAndStartsItsInstaller) {
  paint_pages_into_the_window();
  TempFolder profile;
  setenv("XDG_DATA_HOME", (profile.path() / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (profile.path() / "cache").c_str(), 1);
  // The downloaded installer's folder lands here too.
  setenv("TMPDIR", profile.path().c_str(), 1);
  ChatServices services(GLIMMET_STATIC_DIR);

  const glimmet::testing::MinisignKeys keys;
  glimmet::fakes::FakeServer release_server;
  glimmet::fakes::FakeReleaseService releases(release_server);
  const auto marker = profile.path() / "installer-started";
  const auto installer = installer_writing(marker, 512 * 1024);
  auto gate = std::make_shared<glimmet::fakes::FakeGate>();
  const auto url =
      releases.publish_held_file("glimmet-den-1.2.0.run", installer, gate, installer.size() / 3);
  const nlohmann::json manifest{
      {"version", "1.2.0"},
      {"notes", "Faster summons.\nQuieter pets."},
      {"pub_date", "2025-03-01T10:00:00Z"},
      {"platforms",
       {{"linux-x86_64", {{"url", url}, {"signature", keys.sign_base64(installer)}}}}}};
  // The page's first run, before the reload past the first start, may make
  // its own silent check on a slow machine: it finds nothing to offer.
  releases.answer_manifest_with({204, {}, ""});
  std::size_t checks_before_reload = 0;

  // The host reads its update settings from the environment.
  setenv("GLIMMET_UPDATE_ENDPOINT", releases.endpoint().c_str(), 1);
  setenv("GLIMMET_UPDATE_PUBLIC_KEY", keys.public_key_base64().c_str(), 1);

  Script script;
  SignUpSteps sign_up;
  PageProbe workspace, dialog, pressed, held;
  std::optional<std::string> progress_shot;

  sign_up.add_to(script,
                 {.name = "Ada Lovelace", .email = "updates@example.test", .before_reload = [&] {
                    checks_before_reload = release_server.count("GET", releases.kManifestPath);
                    releases.publish_manifest(manifest);
                  }});
  script.step("workspace", workspace.until(script, R"JS(
                return !!document.querySelector('nav[aria-label="Workspace"]');
              )JS"));
  script.step("the update dialog, unasked", dialog.until(script, kDialogShown));
  script.step("Download and Install pressed", pressed.until(script, kInstall));
  // The release service holds the rest back: the download stays at a third.
  script.step("download in progress", held.until(script, downloading("Downloading update… 33%")));
  script.step("progress drawn", after_polls(3), [&] {
    progress_shot = save_screenshot(script.window, GLIMMET_ARTIFACTS "/desktop-update-progress.png")
                        ? "saved"
                        : "failed";
    // The rest of the installer arrives; the host starts it and ends.
    gate->open();
  });
  script.start();

  const auto ran = run_host(services.origin());
  // Open in any case, so that the release service's answer can end.
  gate->open();

  ASSERT_TRUE(script.failures.empty())
      << script.failures.front() << "\nlast answers: dialog=" << dialog.answer.value_or("-")
      << " downloading=" << held.answer.value_or("-") << "\nserver:\n"
      << services.server_output();
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.errors, "");
  EXPECT_EQ(progress_shot.value_or("none"), "saved");

  // One check by the page that signed up, by itself: nobody pressed "Check for Updates".
  EXPECT_EQ(release_server.count("GET", releases.kManifestPath) - checks_before_reload, 1u);
  const auto shown = dialog.answer.value_or("");
  EXPECT_NE(shown.find("v1.1.7 → v1.2.0"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Release Notes"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Quieter pets."), std::string::npos) << shown;

  // A third of the installer had arrived: a percent between, and its bar.
  const auto line = held.answer.value_or("");
  EXPECT_NE(line.find("Downloading update… 33%"), std::string::npos) << line;
  EXPECT_NE(line.find("\"width\":\"33%\""), std::string::npos) << line;

  // The downloaded, verified installer was started with its update switch.
  EXPECT_EQ(wait_for_file(marker).value_or("not started"), "--update\n");
}

}  // namespace
