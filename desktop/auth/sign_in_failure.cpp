/*
 * Turns sign-in failures into text, and that text back into the record the UI gets. The functions
 * that build a failure produce either a JSON object or a "code: message" line, and
 * desktop_auth_error_from_text takes both, trying JSON first and splitting at a colon otherwise.
 * Text that follows neither form still yields a record, with a general code.
 */
#include "auth/sign_in_failure.hpp"

namespace glimmet::host::auth {

namespace {

using nlohmann::json;

json optional_text(const std::optional<std::string>& value) {
  return value ? json(*value) : json(nullptr);
}

std::string trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

// The key must exist, since at() throws otherwise; the caller checks that first. The valid flag is
// shared by successive calls and never set back to true, so one value of a wrong type spoils the
// whole record.
std::optional<std::string> text_or_null(const json& record, const char* key, bool& valid) {
  const auto& value = record.at(key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) valid = false;
  return valid ? std::optional(value.get<std::string>()) : std::nullopt;
}

}  // namespace

json DesktopAuthError::to_json() const {
  return {{"code", code},
          {"message", message},
          {"oauthError", optional_text(oauth_error)},
          {"oauthErrorDescription", optional_text(oauth_error_description)}};
}

std::string plain_failure(std::string_view reason, std::string_view message) {
  return std::string(kCodePrefix) + std::string(reason) + ": " + std::string(message);
}

std::string record_failure(std::string_view code, std::string_view message) {
  return DesktopAuthError{std::string(code), std::string(message), std::nullopt, std::nullopt}
      .to_json()
      .dump();
}

std::string oauth_failure(const std::string& error, const std::string& description) {
  DesktopAuthError record{std::string(kCodePrefix) + "oauth-error", "Google OAuth failed: " + error,
                          error, std::nullopt};
  if (!description.empty()) {
    record.message += "\n" + description;
    record.oauth_error_description = description;
  }
  // dump() throws on text that is not valid UTF-8, which the error or description may contain. The
  // fallback is fixed text that includes neither.
  try {
    return record.to_json().dump();
  } catch (const json::exception&) {
    return plain_failure("provider-error", "Google could not complete authentication.");
  }
}

DesktopAuthError desktop_auth_error_from_text(std::string_view text) {
  auto parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_object() && parsed.contains("code") && parsed["code"].is_string() &&
      parsed.contains("message") && parsed["message"].is_string() &&
      parsed.contains("oauthError") && parsed.contains("oauthErrorDescription")) {
    bool valid = true;
    DesktopAuthError record{parsed["code"].get<std::string>(), parsed["message"].get<std::string>(),
                            text_or_null(parsed, "oauthError", valid),
                            text_or_null(parsed, "oauthErrorDescription", valid)};
    if (valid) return record;
  }
  // Only the first colon splits, so "a/b: c: d" gives the code "a/b" and the message "c: d".
  auto colon = text.find(':');
  if (colon == std::string_view::npos)
    return {std::string(kCodePrefix) + "failed", std::string(text), std::nullopt, std::nullopt};
  return {trimmed(text.substr(0, colon)), trimmed(text.substr(colon + 1)), std::nullopt,
          std::nullopt};
}

}  // namespace glimmet::host::auth
