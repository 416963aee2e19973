#pragma once
// The Google Calendar API's primary-calendar events as a browser or a relay
// meets them, under /calendar/v3/calendars/primary/events:
//   GET    ?timeMin&timeMax&singleEvents=true&orderBy=startTime -> {"items":[...]}
//   POST   {summary, description, start, end}                   -> the created event
//   DELETE /{eventId}                                            -> 204, no body
// Every request needs "Authorization: Bearer <token>" with a token that
// FakeGoogleOAuth handed out with the calendar scope; each account (the
// token's e-mail) has a calendar of its own. Errors come in Google's shape
// {"error":{"code","message","errors":[...],"status"}}, and cross-origin
// requests get Google's CORS answers, preflights included.

#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/fakes/fake_server.hpp"
#include "tests/fakes/google_oauth.hpp"

namespace glimmet::fakes {

class FakeGoogleCalendar {
 public:
  static constexpr std::string_view kEventsPath = "/calendar/v3/calendars/primary/events";
  static constexpr std::string_view kEventsScope =
      "https://www.googleapis.com/auth/calendar.events";

  FakeGoogleCalendar(FakeServer& server, FakeGoogleOAuth& google);

  // The API's base address: requests go to base_url() + kEventsPath.
  std::string base_url() const { return server_.base_url(); }

  // Puts an event into `email`'s calendar as if made elsewhere; `event` holds
  // summary, description, start and end in Google's form. Returns its id.
  std::string add_event(const std::string& email, nlohmann::json event);
  // The events of `email`'s calendar, in the order they were made.
  nlohmann::json events_of(const std::string& email) const;

  // Every token `email` holds now answers `status` (401, 402, 403, 429, 5xx)
  // in Google's error shape; tokens issued later work (a reconnect).
  void fail_tokens_of(const std::string& email, int status);
  // Undoes fail_tokens_of for every token.
  void heal();
  // Every answer waits this long first (a slow network).
  void set_delay(std::chrono::milliseconds delay);

 private:
  FakeResponse handle(const FakeRequest& request);
  FakeResponse list(const std::string& email, const FakeRequest& request);
  FakeResponse insert(const std::string& email, const FakeRequest& request);
  FakeResponse remove(const std::string& email, const std::string& id);
  // Adds the event in Google's full form; the caller holds mutex_.
  const nlohmann::json& store(const std::string& email, nlohmann::json event);

  FakeServer& server_;
  FakeGoogleOAuth& google_;
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<nlohmann::json>> calendars_;
  std::set<std::string> deleted_;
  std::map<std::string, int> failing_tokens_;
  std::chrono::milliseconds delay_{0};
  int made_ = 0;
};

// Google's error body for `status`.
FakeResponse google_api_error(int status, const std::string& message = {});

// Seconds since the epoch of an RFC 3339 time ("2026-03-02T09:30:00Z",
// "...+01:00", fractions allowed) or a date ("2026-03-02", midnight UTC).
std::optional<long long> rfc3339_seconds(std::string_view text);

}  // namespace glimmet::fakes
