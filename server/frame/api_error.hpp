#pragma once
#include <stdexcept>
#include <string>

namespace glimmet::server {

// An error with the HTTP status and type name it is answered with. Anything
// else thrown by a handler is answered 500.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string type, const std::string& message)
      : std::runtime_error(message), status_(status), type_(std::move(type)) {}

  int status() const { return status_; }
  const std::string& type() const { return type_; }

 private:
  int status_;
  std::string type_;
};

}  // namespace glimmet::server
