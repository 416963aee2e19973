/*
 * Turns JSON orders sent to a control server into calls on the Google fakes that live on two other
 * loopback servers. The constructor registers the control routes, whose handlers hold `this` and
 * run on the control server's own thread. An order of the wrong shape is answered 400 with the
 * shape expected, and one with nothing to report back gets the shared "done" answer. The ports
 * differ from run to run, so a caller learns the addresses from print_settings.
 */
#include "tests/fakes/calendar_fakes.hpp"

#include "tests/fakes/form_fields.hpp"

namespace glimmet::fakes {
using nlohmann::json;

namespace {

FakeResponse bad_order(const char* expected) {
  return FakeResponse::json(400, json{{"error", std::string("expected ") + expected}}.dump());
}

const FakeResponse kDone = FakeResponse::json(200, R"({"done":true})");

}  // namespace

// The servers are declared ahead of the fakes, so they are already listening when these
// initialisers pass them on.
CalendarFakes::CalendarFakes()
    : google_(accounts_), consent_(accounts_, google_), calendar_(api_, google_) {
  control_.route("POST", "/consent", [this](const FakeRequest& request) {
    // With exceptions turned off, malformed JSON parses to a discarded value, which is not an
    // object and so takes the same 400 path as a wrong shape.
    const auto order = json::parse(request.body, nullptr, false);
    if (!order.is_object()) return bad_order(R"({"sub","email","name"} or {"decline":true})");
    if (order.value("decline", false)) {
      consent_.decline();
      return kDone;
    }
    const auto email = order.value("email", "");
    if (email.empty()) return bad_order(R"({"sub","email","name"})");
    consent_.approve_as(
        {order.value("sub", "sub-" + email), email, true, order.value("name", ""), ""});
    return kDone;
  });
  control_.route("POST", "/calendar/events", [this](const FakeRequest& request) {
    const auto order = json::parse(request.body, nullptr, false);
    // `order` is const, and indexing a const object by a missing key is undefined, so contains()
    // has to come before each type check.
    if (!order.is_object() || !order.contains("email") || !order["email"].is_string() ||
        !order.contains("event") || !order["event"].is_object())
      return bad_order(R"({"email","event":{...}})");
    const auto id = calendar_.add_event(order["email"], order["event"]);
    return FakeResponse::json(200, json{{"id", id}}.dump());
  });
  control_.route("GET", "/calendar/events", [this](const FakeRequest& request) {
    // Not const because operator[] adds an empty entry for a missing name, which lets one test
    // refuse both an absent and an empty email.
    auto query = query_of(request.target);
    if (query["email"].empty()) return bad_order("?email=");
    return FakeResponse::json(200, calendar_.events_of(query["email"]).dump());
  });
  control_.route("POST", "/calendar/fail", [this](const FakeRequest& request) {
    const auto order = json::parse(request.body, nullptr, false);
    if (!order.is_object() || !order.contains("email") || !order["email"].is_string() ||
        !order.contains("status") || !order["status"].is_number_integer())
      return bad_order(R"({"email","status"})");
    calendar_.fail_tokens_of(order["email"], order["status"]);
    return kDone;
  });
  control_.route("POST", "/calendar/heal", [this](const FakeRequest&) {
    calendar_.heal();
    return kDone;
  });
  control_.route("POST", "/calendar/delay", [this](const FakeRequest& request) {
    const auto order = json::parse(request.body, nullptr, false);
    if (!order.is_object() || !order.contains("ms") || !order["ms"].is_number_integer())
      return bad_order(R"({"ms"})");
    calendar_.set_delay(std::chrono::milliseconds(order["ms"].get<long>()));
    return kDone;
  });
  control_.route("GET", "/calendar/requests", [this](const FakeRequest&) {
    json list = json::array();
    // Only the Calendar API's server is listed; consent and token traffic goes to `accounts_`. A
    // request without an Origin header shows "".
    for (const auto& seen : api_.requests())
      list.push_back({{"method", seen.method},
                      {"path", seen.path},
                      {"target", seen.target},
                      {"origin", std::string(seen.header("Origin"))}});
    return FakeResponse::json(200, list.dump());
  });
}

// The closing std::endl flushes, so a process reading these lines through a pipe gets them while
// this one keeps running.
void CalendarFakes::print_settings(std::ostream& out) const {
  out << "GOOGLE_OAUTH_URL=" << accounts_.base_url() << "\n"
      << "GOOGLE_TOKEN_URL=" << google_.token_url() << "\n"
      << "GOOGLE_JWKS_URL=" << google_.jwks_url() << "\n"
      << "GOOGLE_CALENDAR_API_URL=" << calendar_.base_url() << "\n"
      << "GOOGLE_CALENDAR_CLIENT_ID=" << kClientId << "\n"
      << "CALENDAR_ALLOWED_ORIGINS=" << calendar_.base_url() << "\n"
      << "CALENDAR_CONTROL_URL=" << control_.base_url() << std::endl;
}

}  // namespace glimmet::fakes
