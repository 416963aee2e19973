#pragma once
// Google as calendar linking meets it, for another process to drive: the
// accounts side (consent page, token endpoint, signing keys) on one loopback
// port, the Calendar API on another, and a control endpoint through which a
// test chooses who consents, puts events into calendars, makes an account's
// tokens fail and reads back what the Calendar API was asked.
//   POST /consent            <- {"sub","email","name"} or {"decline": true}
//   POST /calendar/events    <- {"email", "event": {...}}  -> {"id"}
//   GET  /calendar/events?email=...                        -> [events]
//   POST /calendar/fail      <- {"email", "status"}
//   POST /calendar/heal
//   POST /calendar/delay     <- {"ms"}: every Calendar API answer waits this long
//   GET  /calendar/requests  -> [{"method","path","target","origin"}]

#include <ostream>

#include "tests/fakes/fake_server.hpp"
#include "tests/fakes/google_calendar.hpp"
#include "tests/fakes/google_consent.hpp"
#include "tests/fakes/google_oauth.hpp"

namespace glimmet::fakes {

class CalendarFakes {
 public:
  static constexpr const char* kClientId = "calendar-test-client.apps.googleusercontent.com";

  CalendarFakes();
  // Lines of NAME=value: the service's and the UI's settings and the control address.
  void print_settings(std::ostream& out) const;

 private:
  FakeServer accounts_;
  FakeServer api_;
  FakeServer control_;
  FakeGoogleOAuth google_;
  FakeGoogleConsent consent_;
  FakeGoogleCalendar calendar_;
};

}  // namespace glimmet::fakes
