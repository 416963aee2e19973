#pragma once
// Failures answered to clients as {"error":{"code":..,"message":..}} with an
// HTTP status. Codes are the hosted services' own ("permission-denied",
// "auth/invalid-credential", ...) so the UI's error handling reads them as is.

#include <stdexcept>
#include <string>

namespace glimmet::cloud {

class CloudError : public std::runtime_error {
 public:
  CloudError(int status, std::string code, const std::string& message)
      : std::runtime_error(message), status_(status), code_(std::move(code)) {}

  int status() const { return status_; }
  const std::string& code() const { return code_; }

 private:
  int status_;
  std::string code_;
};

// The document store's errors, worded as the hosted database words them.
inline CloudError invalid_argument(const std::string& message) {
  return {400, "invalid-argument", message};
}
inline CloudError permission_denied() {
  return {403, "permission-denied", "Missing or insufficient permissions."};
}
inline CloudError not_found(const std::string& message) { return {404, "not-found", message}; }
inline CloudError already_exists(const std::string& message) {
  return {409, "already-exists", message};
}
inline CloudError resource_exhausted() { return {429, "resource-exhausted", "Quota exceeded."}; }
inline CloudError failed_precondition(const std::string& message) {
  return {400, "failed-precondition", message};
}
inline CloudError unauthenticated() {
  return {401, "unauthenticated", "The request does not have valid authentication credentials."};
}

// Account errors: the message has the client library's familiar form.
inline CloudError auth_error(int status, const std::string& code, const std::string& detail = {}) {
  return {status, "auth/" + code,
          detail.empty() ? "Firebase: Error (auth/" + code + ")."
                         : "Firebase: " + detail + " (auth/" + code + ")."};
}

}  // namespace glimmet::cloud
