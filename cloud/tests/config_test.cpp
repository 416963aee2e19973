// Settings read from the environment.
#include <gtest/gtest.h>

#include <string>

#include "cloud/cloud_config.hpp"
#include "tests/support/environment.hpp"

namespace glimmet::cloud {
namespace {

using glimmet::testing::ScopedEnv;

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
    // Both variables are set on every pass, also when the value is null, so a case does not depend
    // on the one before it.
    ScopedEnv shared("ADMIN_EMAILS", c.shared);
    ScopedEnv own("CLOUD_ADMIN_EMAILS", c.own);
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
  // A configured page wins over the public address and is used as it stands. Without one, the
  // public address gets "/reset-password" appended.
  const Case cases[] = {
      {"https://den.example.test/account/reset", "https://api.example.test",
       "https://den.example.test/account/reset"},
      {nullptr, "https://den.example.test", "https://den.example.test/reset-password"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    ScopedEnv page("CLOUD_PASSWORD_RESET_URL", c.page);
    ScopedEnv public_url("CLOUD_PUBLIC_URL", c.public_url);
    EXPECT_EQ(CloudConfig::from_env().password_reset.page_url, c.expected);
  }
  // Set after the loop, so the table above runs without them. The text "15" has to come out as a
  // duration in minutes.
  ScopedEnv minutes("CLOUD_PASSWORD_RESET_MINUTES", "15");
  ScopedEnv user("GMAIL_USER", "den@example.test");
  const auto config = CloudConfig::from_env();
  EXPECT_EQ(config.password_reset.lifetime, std::chrono::minutes(15));
  EXPECT_EQ(config.password_reset.mail.user, "den@example.test");
}

}  // namespace
}  // namespace glimmet::cloud
