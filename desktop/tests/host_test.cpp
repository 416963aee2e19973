// The host on the headless platform: start-up, bridge round trips, menu.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "bridge/scripts.hpp"
#include "lib/startup.hpp"
#include "menu/app_menu.hpp"
#include "platform/headless/headless_platform.hpp"
#include "test_table.hpp"

namespace {

using glimmet::platform::HeadlessPlatform;
using nlohmann::json;

// Runs the host's run_application against a headless platform and checks what that platform
// recorded. The fixture starts the host on its own thread, cuts the bridge token out of the first
// injected script, and then sends JSON commands whose answers it finds again by call id. Its tests
// compare those answers with the platform's record of opened addresses, clipboard writes,
// delivered scripts and reloads. The HostExit tests call run_application themselves to see its
// exit status and error text, and the last test reads only the menu tree. The site table is built
// on first use and shared by the hosts started here.
const glimmet::testing::TestTable& host_site() {
  static const glimmet::testing::TestTable table({{"/index.html", "landing"}, {"/app.html", "ui"}});
  return table;
}

// Runs the whole application on a thread standing in for the main thread.
class RunningHost : public ::testing::Test {
 protected:
  // The wait has to come before the record is read, because the injected scripts are there only
  // once the host has handed over its settings. A missing first script makes at(0) throw, which
  // fails the test during set-up.
  void SetUp() override {
    loop_ = std::thread([this] {
      status_ = glimmet::host::run_application(platform_, glimmet::host::built_in_inputs(),
                                               host_site().table(), errors_);
    });
    platform_.wait_until_running();
    // The bridge secret is only in the injected script.
    auto script = platform_.record().settings.init_scripts.at(0);
    // The searched text is 15 characters long, so adding 15 lands on the first character of the
    // token, and the next quote ends it. With the text found at 0 and a token of three characters,
    // the closing quote is at 18 and the length is 18 - 15 = 3.
    auto at = script.find("const token = \"") + 15;
    token_ = script.substr(at, script.find('"', at) - at);
  }
  // Closing the window lets run_application return, so the join can finish. Without the join,
  // destroying a thread that is still joinable would end the whole test program.
  void TearDown() override {
    platform_.close_window();
    loop_.join();
  }

  // Sends one command with the right token and blocks until its answer arrives. If the host ends
  // without answering, the result is JSON null, so a comparison of its "ok" with true or false
  // fails. The uri parameter lets a test pose as another page.
  json call(const json& command, const json& args,
            std::string uri = "glimmet://localhost/app.html") {
    auto id = next_id_++;
    platform_.send_message(id, uri,
                           json{{"token", token_}, {"command", command}, {"args", args}}.dump());
    auto answer = platform_.wait_for_answer(id);
    return answer ? json::parse(*answer) : json();
  }

  HeadlessPlatform platform_;
  std::ostringstream errors_;
  // Neither 0 nor 101, the two statuses the host is expected to end with, so a run that has not
  // returned cannot be mistaken for one that has.
  int status_ = -1;
  std::thread loop_;
  std::string token_;
  std::uint64_t next_id_ = 1;
};

TEST_F(RunningHost, OpensTheMainWindowOnTheUi) {
  auto record = platform_.record();
  EXPECT_EQ(record.settings.window.title, "The Glimmet Den");
  EXPECT_EQ(record.settings.profile_name, "dev.quorvel.glimmetden");
  // The site table holds "ui" under /app.html and "landing" under /index.html, so this shows which
  // of the two pages the window starts on.
  EXPECT_EQ(record.start_page.body, "ui");
  EXPECT_EQ(record.start_page.content_type, "text/html; charset=utf-8");
  EXPECT_EQ(record.settings.init_scripts.size(), 2u);
  EXPECT_EQ(record.settings.menu.size(), 3u);
}

TEST_F(RunningHost, AnswersCommandsAndRefusesTheRest) {
  struct Case {
    json command, args;
    json expected;  // value, or error code
    bool ok;
  };
  // Accepted commands are compared by value, where nullptr stands for JSON null, and refused ones
  // by error code. The open_url rows differ only in their argument: an https address passes, a
  // file address is refused for its scheme, and the number 12 for its type.
  const Case cases[] = {
      {"app_version", nullptr, "1.1.7", true},
      {"open_url", {{"url", "https://example.com/help"}}, nullptr, true},
      {"clipboard_write_text", {{"text", "copied text"}}, nullptr, true},
      {"clipboard_read_text", json::object(), "desktop-bridge/command-not-allowed", false},
      {"open_url", {{"url", "file:///etc/passwd"}}, "desktop-bridge/url-not-allowed", false},
      {"open_url", {{"url", 12}}, "desktop-bridge/invalid-argument", false},
      {"google_oauth_desktop", {{"clientId", "x"}}, "desktop-google-auth/not-configured", false},
  };
  for (const auto& c : cases) {
    auto answer = call(c.command, c.args);
    ASSERT_EQ(answer["ok"], c.ok) << c.command << answer.dump();
    if (c.ok)
      EXPECT_EQ(answer["value"], c.expected) << c.command;
    else
      EXPECT_EQ(answer["error"]["code"], c.expected) << c.command;
  }
  // The whole lists are compared, so a refused command that still opened an address would show up
  // as an extra entry.
  auto record = platform_.record();
  EXPECT_EQ(record.opened_urls, std::vector<std::string>{"https://example.com/help"});
  EXPECT_EQ(record.clipboard, std::vector<std::string>{"copied text"});
}

TEST_F(RunningHost, RefusesPagesFromElsewhereWithoutActing) {
  // The calls carry the valid token and an allowed command, which leaves the page address as the
  // only ground for refusal. The second address begins with the same characters as the real UI
  // origin, so comparing prefixes alone would let it through.
  const char* uris[] = {"https://evil.example/", "glimmet://localhost.evil.example/app.html",
                        "about:blank", ""};
  for (const char* uri : uris) {
    auto answer = call("open_url", {{"url", "https://example.com"}}, uri);
    EXPECT_EQ(answer["error"]["code"], "desktop-bridge/forbidden") << uri;
  }
  EXPECT_TRUE(platform_.record().opened_urls.empty());
}

TEST_F(RunningHost, SubscriptionsComeAndGo) {
  auto first = call("event_listen", {{"event", "glimmet-menu-new-chat"}});
  // Stops here if the subscription failed, since the handle read next exists only in a successful
  // answer.
  ASSERT_TRUE(first["ok"]);
  auto handle = first["value"];
  EXPECT_TRUE(call("event_unlisten", {{"handle", handle}})["ok"]);
  // Released once; a second release is an error.
  EXPECT_EQ(call("event_unlisten", {{"handle", handle}})["error"]["code"],
            "desktop-bridge/invalid-argument");
}

TEST_F(RunningHost, MenuChoicesReachThePageOrTheHost) {
  const std::pair<const char*, const char*> events[] = {
      {"glimmet-menu-new-chat", "glimmet-menu-new-chat"},
      {"glimmet-menu-about", "glimmet-menu-about"},
      {"glimmet-menu-support", "glimmet-menu-support"},
  };
  for (const auto& [item, event] : events) platform_.choose_menu_item(item);
  // An unknown item must leave no trace, and reload must act on the platform instead of sending an
  // event. That is why five choices lead to three scripts and one reload.
  platform_.choose_menu_item("glimmet-menu-unknown");
  platform_.choose_menu_item("glimmet-menu-reload");
  call("app_version", nullptr);  // every choice above has been handled once this answers
  auto record = platform_.record();
  // Has to be an ASSERT, because the loop below indexes the three scripts directly.
  ASSERT_EQ(record.scripts.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(record.scripts[i],
              glimmet::host::bridge::event_delivery_script(events[i].second, "null"));
  EXPECT_EQ(record.reloads, 1);
}

TEST(HostExit, QuitEndsWithZero) {
  HeadlessPlatform platform;
  std::ostringstream errors;
  int status = -1;
  std::thread loop([&] {
    status = glimmet::host::run_application(platform, glimmet::host::built_in_inputs(),
                                            host_site().table(), errors);
  });
  platform.wait_until_running();
  // Quit alone must end the loop: close_window is not called here, so the join returns only if the
  // menu choice stopped the host. Status and errors are read after the join, when the other thread
  // has finished writing them.
  platform.choose_menu_item("glimmet-menu-quit");
  loop.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors.str(), "");
}

TEST(HostExit, FatalStartFailuresEndWith101) {
  using glimmet::platform::RunError;
  using glimmet::platform::RunErrorKind;
  struct Case {
    glimmet::host::ContextInputs inputs;
    std::optional<RunError> run_failure;
    const char* message;
    bool dialog;
  };
  auto good = glimmet::host::built_in_inputs();
  auto bad = good;
  bad.update_endpoint = "ftp://x";
  const Case cases[] = {
      {bad, std::nullopt, "the generated application context failed during creation", false},
      {good, RunError{RunErrorKind::failed, "no display", "", ""},
       "error while running the application: no display", false},
      {good, RunError{RunErrorKind::runtime_missing, "no web process", "WebView2", "https://x"},
       "error while running the application: no web process", true},
  };
  // These runs fail during start and return by themselves, so they need no second thread. The
  // first row fails on its inputs before any run failure is set up, and only the missing runtime
  // is expected to show a dialog.
  for (const auto& c : cases) {
    HeadlessPlatform platform;
    if (c.run_failure) platform.fail_next_run(*c.run_failure);
    std::ostringstream errors;
    int status = glimmet::host::run_application(platform, c.inputs, host_site().table(), errors);
    EXPECT_EQ(status, 101);
    EXPECT_NE(errors.str().find(c.message), std::string::npos) << errors.str();
    auto dialogs = platform.record().dialogs;
    EXPECT_EQ(dialogs.size(), c.dialog ? 1u : 0u);
    if (c.dialog) {
      EXPECT_NE(dialogs[0].find("Could not find the WebView2 Runtime."), std::string::npos);
      EXPECT_NE(dialogs[0].find("You may have it installed on another user account, but it is "
                                "not available for this one."),
                std::string::npos);
    }
  }
}

TEST(ApplicationMenu, HasTheTreeInOrder) {
  auto menu = glimmet::host::menu::application_menu();
  std::vector<std::string> seen;
  // Flattens the tree into one list so that a single comparison covers order, ids and texts. A
  // submenu becomes "File:" and an item "id=text", so the bare "=" between About and Quit is an
  // entry with neither id nor text.
  for (const auto& submenu : menu) {
    seen.push_back(submenu.text + ":");
    for (const auto& item : submenu.items) seen.push_back(item.id + "=" + item.text);
  }
  const std::vector<std::string> expected{"File:",
                                          "glimmet-menu-new-chat=New Chat",
                                          "Window:",
                                          "glimmet-menu-reload=Reload",
                                          "glimmet-menu-about=About Glimmet Den",
                                          "=",
                                          "glimmet-menu-quit=Quit Glimmet Den",
                                          "Help:",
                                          "glimmet-menu-support=Support & Feedback"};
  EXPECT_EQ(seen, expected);
}

}  // namespace
