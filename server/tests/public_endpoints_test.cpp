// The two endpoints that answer without a token.
#include <gtest/gtest.h>

#include "server/tests/test_server.hpp"

namespace glimmet::server::testing {
namespace {

using nlohmann::json;

TEST(GoogleConfig, PrefersTheCorrectlySpeltVariable) {
  // Started once, before the variables are set, so the endpoint has to read the environment on
  // each request for the rows to differ.
  TestServer server;
  struct Case {
    const char* calendar;
    const char* misspelt;
    const char* client_id;
    const char* preferred;
  };
  // All four combinations of set and unset. With both set the correct spelling wins, and the
  // diagnostics still report that the misspelt one is there.
  const Case cases[] = {
      {nullptr, nullptr, "", "none"},
      {"calendar-id.apps", nullptr, "calendar-id.apps", "GOOGLE_CALENDAR_CLIENT_ID"},
      {nullptr, "misspelt-id.apps", "misspelt-id.apps", "GOOGLE_CALENDER_CLIENT_ID"},
      {"calendar-id.apps", "misspelt-id.apps", "calendar-id.apps", "GOOGLE_CALENDAR_CLIENT_ID"},
  };
  for (const auto& c : cases) {
    // A null value removes the variable for this turn of the loop, whatever the machine has set.
    ScopedEnv calendar("GOOGLE_CALENDAR_CLIENT_ID", c.calendar);
    ScopedEnv misspelt("GOOGLE_CALENDER_CLIENT_ID", c.misspelt);
    auto reply = server.get("/api/config/google");
    ASSERT_EQ(reply.status, 200);
    // The raw text is compared, not parsed JSON. nlohmann::json sorts keys and dump() adds no
    // spaces, so the endpoint must send its fields in alphabetical order and in compact form.
    EXPECT_EQ(reply.body, json({{"clientId", c.client_id},
                                {"diagnostics",
                                 {{"hasCalendarClientId", c.calendar != nullptr},
                                  {"hasCalenderClientId", c.misspelt != nullptr},
                                  {"preferred", c.preferred}}}})
                              .dump());
  }
}

TEST(GoogleConfig, LogsOnlyAPreviewOfTheClientId) {
  LogCapture log;
  TestServer server;
  ScopedEnv calendar("GOOGLE_CALENDAR_CLIENT_ID",
                     "123456789012345678901234.apps.googleusercontent.com");
  ScopedEnv misspelt("GOOGLE_CALENDER_CLIENT_ID", nullptr);
  server.get("/api/config/google");
  const auto text = log.wait_for("Selected client id");
  EXPECT_NE(
      text.find("[CALENDAR_DIAGNOSTIC] [/api/config/google] called. Current environment state:"),
      std::string::npos);
  // The id begins with 24 digits, and the log may show the first 15 of them followed by dots. The
  // search for the domain part below confirms that the rest isn't logged elsewhere.
  EXPECT_NE(text.find("123456789012345..."), std::string::npos);
  // An unset variable is logged with the word "undefined" rather than as an empty value.
  EXPECT_NE(text.find("GOOGLE_CALENDER_CLIENT_ID: undefined"), std::string::npos);
  EXPECT_EQ(text.find("apps.googleusercontent.com"), std::string::npos);
}

TEST(Health, ReportsTheRegistryAfterRereadingTheEnvironment) {
  TestServer server;
  // Removes a key the machine may have, so the first report has a known starting point.
  ScopedEnv openai("Open_Ai_Key", nullptr);
  auto before = server.get("/api/diagnostics/health").json();
  EXPECT_EQ(before["OpenAI"],
            json({{"status", "not_configured"}, {"detail", "No API Key"}, {"type", "api"}}));
  EXPECT_EQ(before.size(), 9u);

  // A second change to the same variable on top of the first. Locals are destroyed in reverse
  // order, so this one is undone first.
  ScopedEnv key("Open_Ai_Key", "sk-test");
  // The same server now reports the key as present without a restart or a chat call in between.
  auto after = server.get("/api/diagnostics/health").json();
  EXPECT_EQ(after["OpenAI"], json({{"status", "healthy"}, {"detail", "Online"}, {"type", "api"}}));
  EXPECT_EQ(after["Weather"]["status"], "not_configured");
}

}  // namespace
}  // namespace glimmet::server::testing
