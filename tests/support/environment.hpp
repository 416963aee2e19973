#pragma once
// The process environment in tests: what a child inherits, and a variable
// set for one scope.

#include <map>
#include <optional>
#include <string>

namespace glimmet::testing {

using Environment = std::map<std::string, std::string>;

// This process's environment, NAME -> value.
Environment inherited_environment();

// Sets (or, with nullptr, unsets) an environment variable for one scope and
// restores the previous value afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace glimmet::testing
