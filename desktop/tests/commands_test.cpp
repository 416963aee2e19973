/*
 * Feeds JSON texts to parse_message and checks either the error code that comes back or which
 * alternative of the Command variant was built. message() writes a request and error_code() boils
 * a result down to one string, so the cases can stay plain tables. The rules for addresses are
 * also tested directly through is_openable_url. No window or platform takes part.
 */
#include "bridge/commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using namespace glimmet::host::bridge;
using nlohmann::json;

// The token the parser is told to expect. A request with another token, or with none, is answered
// with "forbidden".
const std::string kToken = "secret-token";

// The command and its arguments are taken as JSON values rather than strings, so a case can send a
// wrong type, such as the number 42 as a command or an array as arguments.
std::string message(const json& command, const json& args, const std::string& token = kToken) {
  return json{{"token", token}, {"command", command}, {"args", args}}.dump();
}

// "accepted" is not an error code, so a bad request that gets through shows up as a readable
// mismatch.
std::string error_code(const std::string& text) {
  auto parsed = parse_message(text, kToken, permitted_commands());
  if (auto* error = std::get_if<BridgeError>(&parsed)) return error->code;
  return "accepted";
}

TEST(BridgeMessages, RefusesBadInput) {
  // Several cases fix which check speaks first. A URL of 10 MiB is "message-too-large" rather than
  // a bad argument, so the size of the message is judged before its contents. An https URL with
  // 9000 extra characters is "invalid-argument", while a short one with a refused scheme is
  // "url-not-allowed". An event name of the wrong type is a bad argument, but a string that is not
  // on offer is "unknown-event".
  const std::pair<std::string, const char*> cases[] = {
      {message("clipboard_read_text", json::object()), "desktop-bridge/command-not-allowed"},
      {message("plugin:fs|read", json::object()), "desktop-bridge/command-not-allowed"},
      {message(42, json::object()), "desktop-bridge/malformed-request"},
      {"not json", "desktop-bridge/malformed-request"},
      {"[1,2]", "desktop-bridge/malformed-request"},
      {message("app_version", json::object(), "wrong"), "desktop-bridge/forbidden"},
      {json{{"command", "app_version"}}.dump(), "desktop-bridge/forbidden"},
      {message("app_version", json::array()), "desktop-bridge/invalid-argument"},
      {message("open_url", {{"url", 5}}), "desktop-bridge/invalid-argument"},
      {message("open_url", json::object()), "desktop-bridge/invalid-argument"},
      {message("open_url", {{"url", std::string(10 * 1024 * 1024, 'a')}}),
       "desktop-bridge/message-too-large"},
      {message("open_url", {{"url", "https://x.example/" + std::string(9000, 'a')}}),
       "desktop-bridge/invalid-argument"},
      {message("open_url", {{"url", "file:///etc/passwd"}}), "desktop-bridge/url-not-allowed"},
      {message("open_url", {{"url", "javascript:alert(1)"}}), "desktop-bridge/url-not-allowed"},
      {message("clipboard_write_text", {{"text", json::array({"a"})}}),
       "desktop-bridge/invalid-argument"},
      {message("event_listen", {{"event", "glimmet-menu-quit"}}), "desktop-bridge/unknown-event"},
      {message("event_listen", {{"event", "window://close-requested"}}),
       "desktop-bridge/unknown-event"},
      {message("event_listen", {{"event", 1}}), "desktop-bridge/invalid-argument"},
      {message("event_unlisten", {{"handle", "1"}}), "desktop-bridge/invalid-argument"},
      {message("event_unlisten", {{"handle", -1}}), "desktop-bridge/invalid-argument"},
      {message("google_oauth_desktop", {{"clientId", 5}}), "desktop-bridge/invalid-argument"},
      {message("google_calendar_oauth_desktop", json::object()), "desktop-bridge/invalid-argument"},
      {message("google_calendar_oauth_desktop", {{"clientId", std::string(600, 'a')}}),
       "desktop-bridge/invalid-argument"},
      {message("update_check", {{"timeout", -1}}), "desktop-bridge/invalid-argument"},
      {message("update_check", {{"timeout", "15000"}}), "desktop-bridge/invalid-argument"},
      {message("update_check", {{"timeout", 3600001}}), "desktop-bridge/invalid-argument"},
      {message("update_download_and_install", {{"rid", 1}}), "desktop-bridge/invalid-argument"},
      {message("update_download_and_install", {{"rid", 1}, {"onEvent", 2}}),
       "desktop-bridge/invalid-argument"},
      {message("update_download_and_install", {{"onEvent", {{"__glimmetChannel", 2}}}}),
       "desktop-bridge/invalid-argument"},
      {message("update_release", {{"rid", "1"}}), "desktop-bridge/invalid-argument"},
  };
  // The text is cut to 120 characters because one case is 10 MiB long.
  for (const auto& [text, code] : cases) EXPECT_EQ(error_code(text), code) << text.substr(0, 120);
}

TEST(BridgeMessages, AcceptsEachPermittedCommand) {
  // The number is the position of the command in the Command variant, so reordering its
  // alternatives breaks this table. The cases cover positions 0 to 10. Null arguments pass for
  // commands that need none, although an array is refused above. An empty clientId passes here as
  // well; the sign-in itself refuses it later with "not-configured".
  const std::pair<std::string, std::size_t> cases[] = {
      {message("google_oauth_desktop", {{"clientId", "abc.apps"}}), 5},
      {message("open_url", {{"url", "https://example.com/a?b=c"}}), 0},
      {message("clipboard_write_text", {{"text", "copied"}}), 1},
      {message("app_version", nullptr), 2},
      {message("event_listen", {{"event", "glimmet-menu-support"}}), 3},
      {message("event_unlisten", {{"handle", 7}}), 4},
      {message("google_oauth_desktop", {{"clientId", ""}}), 5},
      {message("update_check", {{"timeout", 15000}}), 6},
      {message("update_check", json::object()), 6},
      {message("update_download_and_install", {{"rid", 3}, {"onEvent", {{"__glimmetChannel", 1}}}}),
       7},
      {message("update_release", {{"rid", 3}}), 8},
      {message("app_restart", nullptr), 9},
      {message("google_calendar_oauth_desktop", {{"clientId", "abc.apps"}}), 10},
  };
  for (const auto& [text, index] : cases) {
    auto parsed = parse_message(text, kToken, permitted_commands());
    // std::get throws on the wrong alternative, so the test stops here with the message text
    // instead.
    ASSERT_TRUE(std::holds_alternative<Command>(parsed)) << text;
    EXPECT_EQ(std::get<Command>(parsed).index(), index) << text;
  }
}

TEST(BridgeMessages, OnlyThePermittedListCounts) {
  // This request is accepted in the table above; the shorter list alone turns it away.
  auto parsed = parse_message(message("app_version", nullptr), kToken, {"open_url"});
  ASSERT_TRUE(std::holds_alternative<BridgeError>(parsed));
  EXPECT_EQ(std::get<BridgeError>(parsed).code, "desktop-bridge/command-not-allowed");
}

TEST(OpenableUrls, AllowOnlyTheFourSchemes) {
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com", true},
      {"HTTP://example.com/x", true},
      {"mailto:a@example.com", true},
      {"tel:+441234", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https:example.com", false},
      {"https:///path", false},
      {"mailto:", false},
      {"https://exa mple.com", false},
      {"https://a.example/\n", false},
      {"", false},
      {"//example.com", false},
      {"glimmet://localhost/app.html", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(is_openable_url(url), allowed) << url;
}

}  // namespace
