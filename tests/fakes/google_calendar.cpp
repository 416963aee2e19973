/*
 * Serves an in-memory calendar per account through routes registered on the fake server. A request
 * passes handle(), which resolves the bearer token to a grant through google_, applies scripted
 * failures and the scope check, then branches to list(), insert() or remove(). Those three and the
 * direct calls made by tests share calendars_, deleted_ and the counter made_, all guarded by
 * mutex_. The mutex is not recursive, so handle() releases it before branching, and store() relies
 * on its caller to hold it. Calls into google_ are made without holding mutex_, so the two
 * objects' locks never nest.
 */
#include "tests/fakes/google_calendar.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/net/url.hpp"
#include "tests/fakes/form_fields.hpp"

namespace glimmet::fakes {
using nlohmann::json;

namespace {

// The wording that goes with an HTTP code: status and reason are machine-readable fields of the
// error body, message is the default text when the caller gives none.
struct GoogleStatus {
  const char* status;
  const char* message;
  const char* reason;
};

// Codes without a case of their own, such as 500 or 502, get the INTERNAL wording, while the
// numeric code in the body stays the one the caller asked for.
GoogleStatus google_status(int code) {
  switch (code) {
    case 400:
      return {"INVALID_ARGUMENT", "Bad Request", "badRequest"};
    case 401:
      return {"UNAUTHENTICATED",
              "Request had invalid authentication credentials. Expected OAuth 2 access token, "
              "login cookie or other valid authentication credential.",
              "authError"};
    case 402:
      return {"RESOURCE_EXHAUSTED", "Daily Limit Exceeded", "dailyLimitExceeded"};
    case 403:
      return {"PERMISSION_DENIED",
              "Google Calendar API has not been used in this project before or it is disabled.",
              "accessNotConfigured"};
    case 404:
      return {"NOT_FOUND", "Not Found", "notFound"};
    // A deleted event differs from an unknown one by code, message and reason; the status string
    // is NOT_FOUND for both.
    case 410:
      return {"NOT_FOUND", "Resource has been deleted", "deleted"};
    case 429:
      return {"RESOURCE_EXHAUSTED", "Rate Limit Exceeded", "rateLimitExceeded"};
    case 503:
      return {"UNAVAILABLE", "The service is currently unavailable.", "backendError"};
    default:
      return {"INTERNAL", "Internal error encountered.", "backendError"};
  }
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
long long days_from_civil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the end of its year.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day within the March-based year: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 = 306.
  // For March and later the -3 wraps in unsigned arithmetic and comes out right again, so m = 3
  // yields 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days, and 719468 shifts day zero to 1970-01-01. For that date y
  // becomes 1969, era 4, yoe 369 and doe 135080, so 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// UTC time with milliseconds, in the form 2026-03-02T09:30:00.123Z. The fraction is taken from the
// same clock reading as the seconds, so the two parts belong together.
std::string now_rfc3339() {
  const auto now = std::chrono::system_clock::now();
  const auto seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // gmtime_r fills a local struct, whereas gmtime would share one static buffer between threads.
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                static_cast<int>(millis));
  return text;
}

// The start or end of an event object: its dateTime, else its date.
std::optional<long long> moment(const json& event, const char* which) {
  // The key is tested first because operator[] on a const json must not be used with a missing
  // key. An absent or unreadable time becomes nullopt, and callers decide what that means.
  if (!event.contains(which) || !event[which].is_object()) return std::nullopt;
  const auto& at = event[which];
  if (at.contains("dateTime") && at["dateTime"].is_string())
    return rfc3339_seconds(at["dateTime"].get<std::string>());
  if (at.contains("date") && at["date"].is_string())
    return rfc3339_seconds(at["date"].get<std::string>());
  return std::nullopt;
}

// Echoes the caller's origin. A request without an Origin header gets no CORS headers at all.
void add_cors(const FakeRequest& request, FakeResponse& response) {
  const auto origin = request.header("Origin");
  if (origin.empty()) return;
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  // The allowed origin changes with the request, so a cache must not reuse the answer for another
  // origin.
  response.headers.emplace_back("Vary", "Origin");
  response.headers.emplace_back("Access-Control-Expose-Headers",
                                "Content-Type,Date,Server,Content-Length");
}

}  // namespace

std::optional<long long> rfc3339_seconds(std::string_view text) {
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // Reads exactly count decimal digits at a fixed position and fails on a short text or any other
  // character, so signs and spaces are rejected.
  const auto digits = [&](std::size_t at, std::size_t count, unsigned& out) {
    if (text.size() < at + count) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      out = out * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
  };
  if (!digits(0, 4, y) || text.size() < 10 || text[4] != '-' || !digits(5, 2, mo) ||
      text[7] != '-' || !digits(8, 2, d) || mo < 1 || mo > 12 || d < 1 || d > 31)
    return std::nullopt;
  const long long day = days_from_civil(y, mo, d);
  // A bare date ends here as midnight UTC; anything longer must continue with a full time and a
  // zone.
  if (text.size() == 10) return day * 86400;
  // Second 60 is accepted for leap seconds and simply counts into the next minute.
  if ((text[10] != 'T' && text[10] != 't') || !digits(11, 2, h) || text[13] != ':' ||
      !digits(14, 2, mi) || text.size() < 19 || text[16] != ':' || !digits(17, 2, s) || h > 23 ||
      mi > 59 || s > 60)
    return std::nullopt;
  std::size_t at = 19;
  // Fraction digits are skipped, so 09:30:00.999Z equals 09:30:00Z in the result.
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  }
  // The zone is mandatory: a time without Z or a numeric offset returns nullopt.
  long long offset = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
    ++at;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    unsigned oh = 0, om = 0;
    if (!digits(at + 1, 2, oh) || text.size() < at + 6 || text[at + 3] != ':' ||
        !digits(at + 4, 2, om))
      return std::nullopt;
    // Local time is ahead of UTC for a plus sign, so the offset is subtracted at the end:
    // 09:30:00+01:00 gives 3600 here and 08:30:00 UTC.
    offset = (text[at] == '-' ? -1 : 1) * static_cast<long long>(oh * 3600 + om * 60);
    at += 6;
  } else {
    return std::nullopt;
  }
  // Trailing characters after the zone make the whole text invalid.
  if (at != text.size()) return std::nullopt;
  return day * 86400 + h * 3600 + mi * 60 + s - offset;
}

// An empty message selects the default text for the status. The chosen text appears twice, at the
// top level and in the single entry of the errors array.
FakeResponse google_api_error(int status, const std::string& message) {
  const auto known = google_status(status);
  const std::string text = message.empty() ? known.message : message;
  return FakeResponse::json(
      status,
      json{{"error",
            {{"code", status},
             {"message", text},
             {"errors",
              json::array({{{"message", text}, {"domain", "global"}, {"reason", known.reason}}})},
             {"status", known.status}}}}
          .dump());
}

FakeGoogleCalendar::FakeGoogleCalendar(FakeServer& server, FakeGoogleOAuth& google)
    : server_(server), google_(google) {
  // The handlers capture this, so the calendar must stay alive at the same address while the
  // server can still call them. The slash in the DELETE prefix guarantees the character that
  // handle() skips before the event id.
  const std::string events(kEventsPath);
  const auto handler = [this](const FakeRequest& request) { return handle(request); };
  server_.route("GET", events, handler);
  server_.route("POST", events, handler);
  server_.route_prefix("DELETE", events + "/", handler);
  // Browsers send preflights without the bearer token, so they are answered here and not by
  // handle(), which would refuse them with 401.
  server_.route_prefix("OPTIONS", "/calendar/v3/", [](const FakeRequest& request) {
    FakeResponse preflight{200, {}, ""};
    add_cors(request, preflight);
    preflight.headers.emplace_back("Access-Control-Allow-Methods",
                                   "DELETE,GET,HEAD,PATCH,POST,PUT");
    const auto asked = request.header("Access-Control-Request-Headers");
    if (!asked.empty())
      preflight.headers.emplace_back("Access-Control-Allow-Headers", std::string(asked));
    preflight.headers.emplace_back("Access-Control-Max-Age", "3600");
    return preflight;
  });
}

FakeResponse FakeGoogleCalendar::handle(const FakeRequest& request) {
  // The lambda is called on the spot so that its early returns, errors included, still pass
  // through the CORS headers and the delay below. Without CORS headers a browser script could not
  // read an error's body.
  FakeResponse response = [&] {
    const auto authorization = std::string(request.header("Authorization"));
    // "Bearer " is 7 characters long, so that size means the token itself is empty.
    if (!authorization.starts_with("Bearer ") || authorization.size() == 7)
      return google_api_error(401,
                              "Request is missing required authentication credential. Expected "
                              "OAuth 2 access token, login cookie or other valid authentication "
                              "credential.");
    const auto token = authorization.substr(7);
    const auto grant = google_.access_grant(token);
    if (!grant) return google_api_error(401);
    {
      // A scripted failure comes before the scope check and hides its result. The block ends the
      // lock before list(), insert() or remove() takes it again, which would otherwise deadlock.
      std::lock_guard lock(mutex_);
      if (const auto it = failing_tokens_.find(token); it != failing_tokens_.end())
        return google_api_error(it->second);
    }
    if (grant->scope.find(kEventsScope) == std::string::npos)
      return google_api_error(403, "Request had insufficient authentication scopes.");
    const auto& email = grant->user.email;
    if (request.method == "GET") return list(email, request);
    if (request.method == "POST") return insert(email, request);
    // Only DELETE gets this far. An id that cannot be decoded, is empty or contains a slash cannot
    // name an event, so it answers 404.
    const auto id = net::url_decode(request.path.substr(kEventsPath.size() + 1), false);
    if (!id || id->empty() || id->find('/') != std::string::npos) return google_api_error(404);
    return remove(email, *id);
  }();
  add_cors(request, response);
  // The delay is read after the work is done, so a set_delay() made meanwhile already applies to
  // this answer.
  std::lock_guard lock(mutex_);
  response.delay = delay_;
  return response;
}

void FakeGoogleCalendar::set_delay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  delay_ = delay;
}

FakeResponse FakeGoogleCalendar::list(const std::string& email, const FakeRequest& request) {
  auto parameters = query_of(request.target);
  // An absent bound stays nullopt and leaves that side of the window open, while a bound that is
  // present but unreadable is a 400.
  std::optional<long long> from, to;
  if (parameters.contains("timeMin") && !(from = rfc3339_seconds(parameters["timeMin"])))
    return google_api_error(400, "Bad Request");
  if (parameters.contains("timeMax") && !(to = rfc3339_seconds(parameters["timeMax"])))
    return google_api_error(400, "Bad Request");
  // Sorting by start time is accepted only together with singleEvents=true; otherwise events come
  // back in the order they were made.
  const bool by_start = parameters["orderBy"] == "startTime";
  if (by_start && parameters["singleEvents"] != "true")
    return google_api_error(400,
                            "The requested ordering is not available for the particular query.");

  std::vector<json> items;
  {
    // Matching events are copied out under the lock, so sorting and serialising run without it.
    std::lock_guard lock(mutex_);
    for (const auto& event : calendars_[email]) {
      const auto start = moment(event, "start"), end = moment(event, "end");
      // Keeps events that overlap the window, with both edges exclusive. An event from 09:00 to
      // 10:00 is dropped for timeMin 10:00 and for timeMax 09:00. One without a readable time is
      // not filtered on that side.
      if (from && end && *end <= *from) continue;
      if (to && start && *start >= *to) continue;
      items.push_back(event);
    }
  }
  // The stable sort keeps creation order among equal starts. An event without a readable start,
  // possible through add_event(), sorts as the epoch.
  if (by_start)
    std::stable_sort(items.begin(), items.end(), [](const json& a, const json& b) {
      return moment(a, "start").value_or(0) < moment(b, "start").value_or(0);
    });
  return FakeResponse::json(200, json{{"kind", "calendar#events"},
                                      {"etag", "\"p33c9fb2bnbp8g0o\""},
                                      {"summary", email},
                                      {"updated", now_rfc3339()},
                                      {"timeZone", "UTC"},
                                      {"accessRole", "owner"},
                                      {"defaultReminders", json::array()},
                                      {"items", items}}
                                     .dump());
}

FakeResponse FakeGoogleCalendar::insert(const std::string& email, const FakeRequest& request) {
  if (request.header("Content-Type").find("application/json") == std::string_view::npos)
    return google_api_error(400, "Parse Error");
  // With exceptions turned off, malformed JSON yields a discarded value, which fails the
  // is_object() test like an array or a number does.
  auto body = json::parse(request.body, nullptr, false);
  if (!body.is_object()) return google_api_error(400, "Parse Error");
  const auto start = moment(body, "start");
  const auto end = moment(body, "end");
  if (!start) return google_api_error(400, "Missing start time.");
  if (!end) return google_api_error(400, "Missing end time.");
  // An end equal to the start is allowed; only an earlier end is refused.
  if (*end < *start) return google_api_error(400, "The specified time range is empty.");
  // store() returns a reference into the calendar's vector, so the lock must last until dump() has
  // finished.
  std::lock_guard lock(mutex_);
  return FakeResponse::json(200, store(email, std::move(body)).dump());
}

FakeResponse FakeGoogleCalendar::remove(const std::string& email, const std::string& id) {
  std::lock_guard lock(mutex_);
  auto& events = calendars_[email];
  const auto it = std::find_if(events.begin(), events.end(),
                               [&](const json& event) { return event["id"] == id; });
  // The first deletion answers 204, a repeated one 410 because the id is remembered, and an id
  // that was never deleted or found 404.
  if (it == events.end()) return google_api_error(deleted_.contains(id) ? 410 : 404);
  events.erase(it);
  deleted_.insert(id);
  return {204, {}, ""};
}

// Skips the time checks of insert(), so a test can plant an event without start or end. The id is
// copied into the result before the lock is released.
std::string FakeGoogleCalendar::add_event(const std::string& email, json event) {
  std::lock_guard lock(mutex_);
  return store(email, std::move(event))["id"];
}

// Builds a new object and takes only summary, description, start and end from the input; other
// fields are dropped. The returned reference holds only until that calendar next changes.
const json& FakeGoogleCalendar::store(const std::string& email, json event) {
  // One counter serves all accounts, so ids are unique across calendars: the first is fake1evt,
  // with an etag ending in 1.
  const auto id = "fake" + std::to_string(++made_) + "evt";
  const auto now = now_rfc3339();
  json stored = {{"kind", "calendar#event"},
                 {"etag", "\"" + std::to_string(3400000000000000 + made_) + "\""},
                 {"id", id},
                 {"status", "confirmed"},
                 {"htmlLink", "https://www.google.com/calendar/event?eid=" + id},
                 {"created", now},
                 {"updated", now},
                 {"summary", event.value("summary", "")},
                 {"creator", {{"email", email}, {"self", true}}},
                 {"organizer", {{"email", email}, {"self", true}}},
                 {"start", event.value("start", json::object())},
                 {"end", event.value("end", json::object())},
                 {"iCalUID", id + "@google.com"},
                 {"sequence", 0},
                 {"reminders", {{"useDefault", true}}},
                 {"eventType", "default"}};
  if (event.contains("description") && event["description"].is_string())
    stored["description"] = event["description"];
  calendars_[email].push_back(std::move(stored));
  return calendars_[email].back();
}

json FakeGoogleCalendar::events_of(const std::string& email) const {
  std::lock_guard lock(mutex_);
  // Looks up with find() because operator[] would insert a calendar, which a const method cannot
  // do. An unknown account gives an empty array.
  const auto it = calendars_.find(email);
  return it == calendars_.end() ? json::array() : json(it->second);
}

void FakeGoogleCalendar::fail_tokens_of(const std::string& email, int status) {
  // Takes a snapshot of the tokens before locking. Tokens issued later are not in failing_tokens_
  // and therefore work, and a second call replaces the status of those already listed.
  const auto tokens = google_.access_tokens_of(email);
  std::lock_guard lock(mutex_);
  for (const auto& token : tokens) failing_tokens_[token] = status;
}

void FakeGoogleCalendar::heal() {
  std::lock_guard lock(mutex_);
  failing_tokens_.clear();
}

}  // namespace glimmet::fakes
