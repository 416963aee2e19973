// Password reset: the mailed link sets a new password once and ends every
// session; expired and used links are refused; the answer is the same for
// every address; requests are limited; only a hash of a code is stored.
#include "cloud/auth/password_reset.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "cloud/tests/cloud_harness.hpp"
#include "tests/fakes/smtp_server.hpp"

namespace glimmet::cloud::testing {
namespace {

constexpr const char* kSender = "den@example.test";
constexpr const char* kMailPassword = "app-password";

class PasswordResets : public ::testing::Test {
 protected:
  // A service whose mail goes to the fake, with links valid for `lifetime`.
  std::function<void(CloudConfig&)> with_mail(
      std::chrono::seconds lifetime = std::chrono::hours(1)) {
    return [this, lifetime](CloudConfig& config) {
      config.password_reset.mail = {smtp.url(), kSender, kMailPassword, true, 10};
      config.password_reset.lifetime = lifetime;
    };
  }

  static Reply ask(CloudHarness& cloud, const std::string& email) {
    return cloud.post("/auth/sendPasswordResetEmail", {{"email", email}});
  }
  static Reply reset(CloudHarness& cloud, const std::string& code, const std::string& password) {
    return cloud.post("/auth/resetPassword", {{"oobCode", code}, {"newPassword", password}});
  }
  static Reply sign_in(CloudHarness& cloud, const std::string& email, const std::string& password) {
    return cloud.post("/auth/signIn", {{"email", email}, {"password", password}});
  }

  // The link in a reset mail and the code it carries.
  static std::pair<std::string, std::string> link_in(const fakes::ReceivedMail& mail) {
    static const std::regex link(R"((\S+)#oobCode=([A-Za-z0-9_-]+))");
    std::smatch match;
    const auto body = mail.body();
    if (!std::regex_search(body, match, link)) return {};
    return {match[1].str(), match[2].str()};
  }

  fakes::FakeSmtpServer smtp{kSender, kMailPassword};
};

TEST_F(PasswordResets, TheMailedLinkSetsANewPasswordOnceAndEndsEverySession) {
  CloudHarness cloud(with_mail());
  const auto member = cloud.sign_up("ada@example.test", "old-password");
  const auto second_device = sign_in(cloud, "ada@example.test", "old-password").json_body();

  const auto asked = ask(cloud, "  Ada@Example.TEST ");
  ASSERT_EQ(asked.status, 200) << asked.body;
  EXPECT_EQ(asked.json_body(), json::object());
  const auto mails = smtp.wait_for_messages(1);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].user, kSender);
  EXPECT_EQ(mails[0].to, std::vector<std::string>{"ada@example.test"});
  EXPECT_EQ(mails[0].header("Subject"), "Reset your password for The Glimmet Den");
  const auto [page, code] = link_in(mails[0]);
  // Without a page of its own the link opens this service's.
  EXPECT_EQ(page, "http://localhost:" + std::to_string(cloud.port()) + "/reset-password");
  ASSERT_GE(code.size(), 43u);

  // Only the code's hash is kept.
  const auto rows = cloud.stored("SELECT code_hash FROM password_resets");
  std::vector<std::string> stored;
  for (std::size_t r = 0; r < rows.size(); ++r) stored.push_back(rows.text(r, 0));
  EXPECT_EQ(stored, std::vector<std::string>{auth::reset_code_hash(code)});

  const auto verified = cloud.post("/auth/verifyPasswordResetCode", {{"oobCode", code}});
  ASSERT_EQ(verified.status, 200) << verified.body;
  EXPECT_EQ(verified.json_body(), (json{{"email", "ada@example.test"}}));
  // A refused password leaves the link usable.
  EXPECT_EQ(reset(cloud, code, "short").error_code(), "auth/weak-password");

  const auto changed = reset(cloud, code, "new-password-1");
  ASSERT_EQ(changed.status, 200) << changed.body;
  EXPECT_EQ(changed.json_body(), (json{{"email", "ada@example.test"}}));
  EXPECT_EQ(sign_in(cloud, "ada@example.test", "old-password").error_code(),
            "auth/invalid-credential");
  const auto signed_in = sign_in(cloud, "ada@example.test", "new-password-1");
  ASSERT_EQ(signed_in.status, 200) << signed_in.body;
  EXPECT_EQ(signed_in.json_body()["user"]["uid"], member.uid);
  EXPECT_EQ(signed_in.json_body()["user"]["emailVerified"], true);

  // Every session from before the reset is over; the new one goes on.
  for (const std::string& old :
       {member.refresh_token, second_device["refreshToken"].get<std::string>()})
    EXPECT_EQ(cloud.post("/auth/refresh", {{"refreshToken", old}}).error_code(),
              "auth/invalid-refresh-token");
  EXPECT_EQ(
      cloud.post("/auth/refresh", {{"refreshToken", signed_in.json_body()["refreshToken"]}}).status,
      200);

  // The link works once.
  EXPECT_EQ(reset(cloud, code, "third-password").error_code(), "auth/invalid-action-code");
  EXPECT_EQ(cloud.post("/auth/verifyPasswordResetCode", {{"oobCode", code}}).error_code(),
            "auth/invalid-action-code");
  EXPECT_EQ(sign_in(cloud, "ada@example.test", "new-password-1").status, 200);
}

TEST_F(PasswordResets, AnExpiredLinkChangesNothing) {
  CloudHarness cloud(with_mail(std::chrono::seconds(0)));
  cloud.sign_up("late@example.test", "old-password");
  ASSERT_EQ(ask(cloud, "late@example.test").status, 200);
  const auto mails = smtp.wait_for_messages(1);
  ASSERT_EQ(mails.size(), 1u);
  const auto code = link_in(mails[0]).second;
  EXPECT_EQ(cloud.post("/auth/verifyPasswordResetCode", {{"oobCode", code}}).error_code(),
            "auth/expired-action-code");
  EXPECT_EQ(reset(cloud, code, "new-password-1").error_code(), "auth/expired-action-code");
  EXPECT_EQ(sign_in(cloud, "late@example.test", "old-password").status, 200);
  for (const std::string& bad : {std::string(), std::string("not-a-code"), std::string(500, 'a')})
    EXPECT_EQ(reset(cloud, bad, "new-password-1").error_code(), "auth/invalid-action-code") << bad;
}

TEST_F(PasswordResets, TheAnswerNeverTellsWhetherAnAccountHoldsTheAddress) {
  CloudHarness cloud(with_mail());
  cloud.sign_up("known@example.test");
  cloud.anonymous();

  const auto unknown = ask(cloud, "nobody@example.test");
  const auto known = ask(cloud, "known@example.test");
  EXPECT_EQ(unknown.status, known.status);
  EXPECT_EQ(unknown.body, known.body);
  // The unknown address's lookup ran first, on the same writer: by the time
  // the known one's mail is here, it is certain no other mail left.
  const auto mails = smtp.wait_for_messages(1);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].to, std::vector<std::string>{"known@example.test"});

  // A malformed address is refused the same way for everyone.
  EXPECT_EQ(ask(cloud, "not-an-address").error_code(), "auth/invalid-email");
}

TEST_F(PasswordResets, LimitsRequestsPerAddressAndKeepsOnlyTheNewestLink) {
  CloudHarness cloud(with_mail());
  cloud.sign_up("busy@example.test", "old-password");
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(ask(cloud, "busy@example.test").status, 200);
    ASSERT_EQ(ask(cloud, "ghost@example.test").status, 200);
    smtp.wait_for_messages(i + 1);
  }
  // A fourth request is refused alike for a known and an unknown address.
  for (const char* email : {"busy@example.test", "ghost@example.test"}) {
    const auto refused = ask(cloud, email);
    EXPECT_EQ(refused.status, 429) << email;
    EXPECT_EQ(refused.error_code(), "auth/too-many-requests") << email;
  }
  EXPECT_EQ(ask(cloud, "other@example.test").status, 200);

  const auto mails = smtp.wait_for_messages(3);
  ASSERT_EQ(mails.size(), 3u);
  for (std::size_t i = 0; i + 1 < mails.size(); ++i)
    EXPECT_EQ(reset(cloud, link_in(mails[i]).second, "new-password-1").error_code(),
              "auth/invalid-action-code")
        << "link " << i;
  EXPECT_EQ(reset(cloud, link_in(mails.back()).second, "new-password-1").status, 200);
}

TEST_F(PasswordResets, ANewPasswordLiftsTheLockOfFailedSignIns) {
  CloudHarness cloud(with_mail());
  cloud.sign_up("locked@example.test", "old-password");
  for (int i = 0; i < 5; ++i) sign_in(cloud, "locked@example.test", "wrong-password");
  ASSERT_EQ(sign_in(cloud, "locked@example.test", "old-password").error_code(),
            "auth/too-many-requests");
  ASSERT_EQ(ask(cloud, "locked@example.test").status, 200);
  const auto code = link_in(smtp.wait_for_messages(1).at(0)).second;
  ASSERT_EQ(reset(cloud, code, "new-password-1").status, 200);
  EXPECT_EQ(sign_in(cloud, "locked@example.test", "new-password-1").status, 200);
}

TEST(PasswordResetSetup, WithoutAMailAccountNoAddressGetsALink) {
  CloudHarness cloud;
  cloud.sign_up("known@example.test");
  for (const char* email : {"known@example.test", "nobody@example.test"}) {
    const auto refused = cloud.post("/auth/sendPasswordResetEmail", {{"email", email}});
    EXPECT_EQ(refused.status, 503) << email;
    EXPECT_EQ(refused.error_code(), "auth/operation-not-allowed") << email;
  }
}

}  // namespace
}  // namespace glimmet::cloud::testing
