/*
 * Copies the process environment into a map, and overrides a single variable until the end of a
 * scope.
 */
#include "tests/support/environment.hpp"

#include <cstdlib>

extern char** environ;

namespace glimmet::testing {

Environment inherited_environment() {
  Environment environment;
  for (char** each = environ; *each; ++each) {
    const std::string entry = *each;
    // Splits at the first equals sign, so "A=b=c" becomes A with the value "b=c".
    const auto equals = entry.find('=');
    if (equals != std::string::npos)
      environment[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  return environment;
}

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  // Copied because setenv may invalidate getenv's pointer; an empty optional means the variable
  // was unset.
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  if (value) {
    ::setenv(name_.c_str(), value, 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    ::setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace glimmet::testing
