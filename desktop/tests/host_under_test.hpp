#pragma once
// The whole host on the headless platform, on a thread standing in for the
// main thread, with environment settings of its own, driven like a page
// drives it: bridge messages in, answers and scripts out.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "lib/startup.hpp"
#include "platform/headless/headless_platform.hpp"
#include "test_table.hpp"
#include "tests/support/environment.hpp"

namespace glimmet::testing {

class HostUnderTest {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;

  explicit HostUnderTest(const Environment& environment = {}) {
    for (const auto& [name, value] : environment)
      environment_.push_back(std::make_unique<ScopedEnv>(name, value.c_str()));
    loop_ = std::thread([this] {
      status_ = host::run_application(platform, host::built_in_inputs(), site().table(), errors_);
    });
    platform.wait_until_running();
    auto script = platform.record().settings.init_scripts.at(0);
    auto at = script.find("const token = \"") + 15;
    token_ = script.substr(at, script.find('"', at) - at);
  }
  ~HostUnderTest() {
    if (loop_.joinable()) {
      platform.close_window();
      loop_.join();
    }
  }
  HostUnderTest(const HostUnderTest&) = delete;
  HostUnderTest& operator=(const HostUnderTest&) = delete;

  // Sends a command from the UI page; returns its call id.
  platform::CallId send(const nlohmann::json& command, const nlohmann::json& args) {
    auto id = next_id_++;
    platform.send_message(
        id, "glimmet://localhost/app.html",
        nlohmann::json{{"token", token_}, {"command", command}, {"args", args}}.dump());
    return id;
  }
  // The answer, or nullopt when the program ended without one.
  std::optional<nlohmann::json> answer(platform::CallId id) {
    auto text = platform.wait_for_answer(id);
    if (!text) return std::nullopt;
    return nlohmann::json::parse(*text);
  }
  nlohmann::json call(const nlohmann::json& command, const nlohmann::json& args) {
    return answer(send(command, args)).value_or(nlohmann::json());
  }

  // Waits for the program to end by itself; its exit status.
  int wait_for_exit() {
    loop_.join();
    return status_;
  }

  platform::HeadlessPlatform platform;

 private:
  static const TestTable& site() {
    static const TestTable table({{"/index.html", "landing"}, {"/app.html", "ui"}});
    return table;
  }

  std::vector<std::unique_ptr<ScopedEnv>> environment_;  // put back after the loop ends
  std::ostringstream errors_;
  int status_ = -1;
  std::thread loop_;
  std::string token_;
  platform::CallId next_id_ = 1;
};

}  // namespace glimmet::testing
