#pragma once
#include <string>

namespace glimmet::server {

// The current UTC time as "2026-01-31T12:34:56.789Z".
std::string iso8601_now();

}  // namespace glimmet::server
