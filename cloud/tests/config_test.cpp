// Settings read from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "cloud/cloud_config.hpp"

namespace glimmet::cloud {
namespace {

// Sets one variable for a scope and puts the earlier value back.
class EnvValue {
 public:
  EnvValue(const char* name, const char* value) : name_(name) {
    // Copied at once, because setenv and unsetenv may invalidate the pointer getenv returned. An
    // empty optional means the variable was unset, which differs from set to "".
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvValue() {
    if (previous_)
      setenv(name_, previous_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

TEST(CloudConfig, SharesTheServicesAdministratorListAndKeepsItsOwnNameAsAnAlias) {
  struct Case {
    const char* shared;
    const char* own;
    std::vector<std::string> admins;
  };
  const Case cases[] = {
      {"Boss@Example.test, second@example.test",
       nullptr,
       {"boss@example.test", "second@example.test"}},
      {nullptr, "old@example.test", {"old@example.test"}},
      {"boss@example.test",
       "BOSS@example.test,old@example.test",
       {"boss@example.test", "old@example.test"}},
      {nullptr, nullptr, {}},
  };
  for (const auto& c : cases) {
    // Both variables are set or unset for each row, so neither the caller's environment nor the
    // previous row can leak in.
    EnvValue shared("ADMIN_EMAILS", c.shared);
    EnvValue own("CLOUD_ADMIN_EMAILS", c.own);
    EXPECT_EQ(CloudConfig::from_env().admin_emails, c.admins)
        << (c.shared ? c.shared : "-") << " / " << (c.own ? c.own : "-");
  }
}

}  // namespace
}  // namespace glimmet::cloud
