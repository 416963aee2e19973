#pragma once
// Reading the one request the browser sends to the loopback listener after
// Google's redirect, and deciding what it means for the attempt.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace glimmet::host::auth {

enum class CallbackKind {
  favicon,          // the browser's icon request: answer 404 and keep waiting
  invalid_address,  // the target does not form an address
  invalid_state,    // state missing or not this attempt's
  oauth_error,      // Google redirected with `error`
  missing_code,     // neither `code` nor `error`
  code,             // the authorization code
};

struct CallbackOutcome {
  CallbackKind kind;
  std::string code;
  // For oauth_error, sanitised; an empty description counts as absent.
  std::string oauth_error;
  std::string oauth_error_description;
};

// The request target of the first line when it is a GET, else "".
std::string request_target(std::string_view received);

// Query parameters, form-decoded, later repeats winning. Bytes that are not
// UTF-8 become U+FFFD.
std::map<std::string, std::string> query_parameters(std::string_view query);

// Decides on `received` (what one read of the connection returned). The
// state is compared before anything else is looked at.
CallbackOutcome read_callback_request(std::string_view received, std::string_view expected_state);

}  // namespace glimmet::host::auth
