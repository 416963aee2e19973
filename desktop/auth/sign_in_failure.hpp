#pragma once
// How a failed desktop Google sign-in is described. Inside the host a failure
// travels as one text: the JSON error record (OAuth errors and everything read
// from the desktop authentication service) or "code: message" (the rest). The
// bridge turns that text back into the record the UI receives.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace glimmet::host::auth {

inline constexpr std::string_view kCodePrefix = "desktop-google-auth/";

// A failure as the UI receives it: all four keys are always present.
struct DesktopAuthError {
  std::string code;
  std::string message;
  std::optional<std::string> oauth_error;
  std::optional<std::string> oauth_error_description;

  nlohmann::json to_json() const;
};

// "desktop-google-auth/<reason>: <message>".
std::string plain_failure(std::string_view reason, std::string_view message);
// The record encoded as JSON text, for a full code and message.
std::string record_failure(std::string_view code, std::string_view message);

// The record for Google's `error` redirect; provider-error when it cannot be
// encoded. `description` is empty when Google gave none.
std::string oauth_failure(const std::string& error, const std::string& description);

// The bridge's conversion of a failure text into the record.
DesktopAuthError desktop_auth_error_from_text(std::string_view text);

}  // namespace glimmet::host::auth
