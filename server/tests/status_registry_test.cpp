// The service status registry and the status-code guard.
#include "server/frame/status_registry.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "server/frame/gemini_log.hpp"
#include "server/tests/test_server.hpp"

namespace glimmet::server::testing {
namespace {

// Tests the registry of service states, the guard that turns a JSON value into an HTTP status, and
// the Gemini log file. The registry tests share a fixture that first clears the key variables
// listed here, so keys on the machine running them cannot make a provider healthy. Each test then
// sets the keys it needs and calls update_from_env(). Spellings that differ only in case are
// separate variables on POSIX, so a new spelling read by the registry belongs in this list as
// well.
const char* const kProviderVariables[] = {
    "GEMINI_API_KEY",    "BUNDLE_GEMINI_API_KEY", "OPENROUTER_API_KEY", "GROQ_API_KEY",
    "LLAMA_API_Key",     "Llama_API_Key",         "Claude_API_Key",     "CLAUDE_API_KEY",
    "ANTHROPIC_API_KEY", "Open_Ai_Key",           "Deepseek_API_Key",   "DEEPSEEK_API_KEY",
    "DeepSeek_API_Key",  "XAI_API_KEY",           "xAI_API_Key",        "XAI_API_Key",
    "Grok_API_Key"};

class StatusRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kProviderVariables)
      cleared_.push_back(std::make_unique<ScopedEnv>(name, nullptr));
  }
  // Members, so that they live through the test body; locals in SetUp would be gone before it
  // starts.
  std::vector<std::unique_ptr<ScopedEnv>> cleared_;
};

TEST_F(StatusRegistry, StartsInitializingInDisplayOrder) {
  ServiceStatusRegistry registry;
  // Has to be an ordered JSON object: plain nlohmann::json sorts its keys, which would put Claude
  // first and, in the dumps below, detail before status.
  const auto report = registry.to_json();
  std::vector<std::string> names;
  for (const auto& [name, entry] : report.items()) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Gemini Flash", "Llama", "Claude", "OpenAI", "DeepSeek",
                                      "Grok", "Google Calendar", "Maps", "Weather"}));
  EXPECT_EQ(report["Claude"].dump(),
            R"({"status":"initializing","detail":"System starting","type":"api"})");
  EXPECT_EQ(report["Maps"].dump(),
            R"({"status":"not_configured","detail":"Not Configured","type":"service"})");
}

TEST_F(StatusRegistry, FollowsWhichKeysTheEnvironmentHolds) {
  ServiceStatusRegistry registry;
  ScopedEnv gemini("BUNDLE_GEMINI_API_KEY", "g");
  ScopedEnv llama("Llama_API_Key", "l");
  ScopedEnv grok("XAI_API_KEY", "");  // empty counts as absent
  registry.set("Claude", "down", "Provider error 529");
  // The keys must be set before this call. Either spelling used above is enough by itself, and
  // Claude loses its "down" mark because it has no key.
  registry.update_from_env();
  EXPECT_EQ(registry.get("Gemini Flash")->status, "healthy");
  EXPECT_EQ(registry.get("Gemini Flash")->detail, "Online");
  EXPECT_EQ(registry.get("Llama")->status, "healthy");
  EXPECT_EQ(registry.get("Grok")->status, "not_configured");
  EXPECT_EQ(registry.get("Grok")->detail, "No API Key");
  EXPECT_EQ(registry.get("Claude")->status, "not_configured");

  // A provider a chat call marked down stays down while its key is present.
  ScopedEnv claude("ANTHROPIC_API_KEY", "c");
  // Marked again because the update above replaced the first mark with not_configured.
  registry.set("Claude", "down", "Provider error 529");
  registry.update_from_env();
  EXPECT_EQ(registry.get("Claude")->status, "down");
  EXPECT_EQ(registry.get("Claude")->detail, "Provider error 529");
}

TEST_F(StatusRegistry, SetFillsInDetailsAndIgnoresUnknownNames) {
  ServiceStatusRegistry registry;
  // With no detail given, "healthy" reads "Online" and another status, such as "slow", repeats
  // itself as the detail.
  registry.set("OpenAI", "healthy");
  EXPECT_EQ(registry.get("OpenAI")->detail, "Online");
  registry.set("OpenAI", "slow");
  EXPECT_EQ(registry.get("OpenAI")->detail, "slow");
  registry.set("Weather", "down", "Timed out");
  // Resets Weather from "down" to not_configured, whereas a Google Calendar marked healthy keeps
  // its state below.
  registry.update_from_env();
  EXPECT_EQ(registry.get("Weather")->status, "not_configured");
  registry.set("Google Calendar", "healthy");
  registry.update_from_env();
  EXPECT_EQ(registry.get("Google Calendar")->status, "healthy");
  // An unknown name is dropped rather than added, so get() comes back empty.
  registry.set("Nonexistent", "healthy");
  EXPECT_FALSE(registry.get("Nonexistent"));
}

TEST(SafeStatus, KeepsOnlyRealHttpStatuses) {
  using nlohmann::json;
  // 100 to 599 pass, both ends included, as a number or as a string that is a number throughout:
  // "503" gives 503, while "42x" gives 500. Everything else becomes 500.
  const std::pair<json, int> cases[] = {
      {429, 429},   {"429", 429},          {100, 100},    {599, 599},
      {"503", 503}, {429.0, 429},          {99, 500},     {600, 500},
      {"abc", 500}, {"42x", 500},          {json(), 500}, {"", 500},
      {-1, 500},    {json::object(), 500}, {true, 500},
  };
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(safe_status(value), expected) << value.dump();
}

}  // namespace
}  // namespace glimmet::server::testing

namespace glimmet::server::testing {
namespace {

TEST(GeminiLog, AppendsTimestampedLinesAndEchoesThemToTheConsole) {
  LogCapture log;
  const auto dir =
      std::filesystem::temp_directory_path() / ("gemini-log-" + std::to_string(::getpid()));
  // The log's folder is made here; the broken log below relies on a missing folder not being
  // created for it.
  std::filesystem::create_directories(dir);
  GeminiLog gemini(dir / "gemini.log");
  gemini.write("first call");
  gemini.write("second call");
  // Read while the log object is still alive, so each write() must have reached the file by the
  // time it returns.
  std::ifstream file(dir / "gemini.log");
  std::string first, second;
  std::getline(file, first);
  std::getline(file, second);
  const std::regex line(R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\] (first|second) call)");
  EXPECT_TRUE(std::regex_match(first, line)) << first;
  EXPECT_TRUE(std::regex_match(second, line)) << second;
  EXPECT_NE(log.text().find("[GeminiProxy] second call"), std::string::npos);

  // An unwritable log keeps the relay going and says why.
  GeminiLog broken(dir / "missing-folder" / "gemini.log");
  // The folder is missing, so opening the file fails. The message names a fixed path, not the one
  // passed in, and the line itself must still reach the console.
  broken.write("third call");
  EXPECT_NE(log.text().find("Failed to write to logs/gemini.log:"), std::string::npos);
  EXPECT_NE(log.text().find("[GeminiProxy] third call"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace glimmet::server::testing
