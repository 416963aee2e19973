#pragma once
// What a consent in the system browser is for: signing in (the identity
// only) or linking a calendar (the identity and access to its events).

#include <string_view>

namespace glimmet::host::auth {

enum class ConsentPurpose { sign_in, calendar };

inline constexpr std::string_view kCalendarEventsScope =
    "https://www.googleapis.com/auth/calendar.events";

// The scope Google's consent page asks for.
constexpr std::string_view consent_scope(ConsentPurpose purpose) {
  return purpose == ConsentPurpose::calendar
             ? "openid email profile https://www.googleapis.com/auth/calendar.events"
             : "openid email profile";
}

}  // namespace glimmet::host::auth
