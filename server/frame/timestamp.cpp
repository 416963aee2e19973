/*
 * Formats the system clock's current time in UTC, with calendar fields from whole seconds and a
 * three-digit fraction from the remaining milliseconds.
 */
#include "server/frame/timestamp.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace glimmet::server {

std::string iso8601_now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  // Both parts come from this one count, so they cannot disagree: 1769862896789 splits into
  // 1769862896 and 789.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(ms % 1000));
  return text;
}

}  // namespace glimmet::server
