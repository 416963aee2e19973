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
    EnvValue shared("ADMIN_EMAILS", c.shared);
    EnvValue own("CLOUD_ADMIN_EMAILS", c.own);
    EXPECT_EQ(CloudConfig::from_env().admin_emails, c.admins)
        << (c.shared ? c.shared : "-") << " / " << (c.own ? c.own : "-");
  }
}

TEST(CloudConfig, TheResetLinkOpensTheConfiguredPageOrThePublicAddresses) {
  struct Case {
    const char* page;
    const char* public_url;
    std::string expected;  // empty: the service's own, once it listens
  };
  const Case cases[] = {
      {"https://den.example.test/account/reset", "https://api.example.test",
       "https://den.example.test/account/reset"},
      {nullptr, "https://den.example.test", "https://den.example.test/reset-password"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    EnvValue page("CLOUD_PASSWORD_RESET_URL", c.page);
    EnvValue public_url("CLOUD_PUBLIC_URL", c.public_url);
    EXPECT_EQ(CloudConfig::from_env().password_reset.page_url, c.expected);
  }
  EnvValue minutes("CLOUD_PASSWORD_RESET_MINUTES", "15");
  EnvValue user("GMAIL_USER", "den@example.test");
  const auto config = CloudConfig::from_env();
  EXPECT_EQ(config.password_reset.lifetime, std::chrono::minutes(15));
  EXPECT_EQ(config.password_reset.mail.user, "den@example.test");
}

}  // namespace
}  // namespace glimmet::cloud
