// The callables: ensurePublicProfile and exchangePlayGamesCode.
#include <gtest/gtest.h>

#include "cloud/functions/public_profile.hpp"
#include "cloud/tests/cloud_harness.hpp"

namespace glimmet::cloud::testing {
namespace {

// Wraps the arguments under "data" and returns the raw reply, so a test can read either a result
// or an error code from it. An empty token makes the call as someone who is not signed in.
Reply call(CloudHarness& cloud, const std::string& name, const json& data,
           const std::string& token) {
  return cloud.post("/functions/" + name, {{"data", data}}, token);
}

// Sends no arguments, because the callable refuses a request that tries to pick its own slug. The
// status check is an EXPECT, not an ASSERT, since a fatal assertion needs a function that returns
// void.
std::string ensure(CloudHarness& cloud, const Account& account) {
  const auto reply = call(cloud, "ensurePublicProfile", json::object(), account.id_token);
  EXPECT_EQ(reply.status, 200) << reply.body;
  return reply.json_body()["result"]["slug"];
}

TEST(EnsurePublicProfile, PublishesAStableUniqueHandle) {
  CloudHarness cloud;
  const auto ada = cloud.sign_up("ada@example.test");
  const auto twin = cloud.sign_up("ada2@example.test");
  // Both accounts take the same display name, so the handles derived from it must collide.
  for (const auto* account : {&ada, &twin})
    ASSERT_EQ(
        cloud.post("/auth/updateProfile", {{"displayName", "Ada Lovelace"}}, account->id_token)
            .status,
        200);
  // Fresh tokens are not needed: the profile is read from the account.
  ASSERT_EQ(
      cloud.set(ada.id_token, "users/" + ada.uid, {{"badges", {"welcome", "collector"}}}).status,
      200);

  // The order matters: ada calls before twin, so ada gets the bare handle and twin the one with a
  // suffix.
  const auto slug = ensure(cloud, ada);
  EXPECT_EQ(slug, "ada-lovelace");
  // A repeated call must return the handle already held, not treat it as taken and add a suffix.
  EXPECT_EQ(ensure(cloud, ada), slug);
  const auto other = ensure(cloud, twin);
  EXPECT_NE(other, slug);
  EXPECT_TRUE(other.starts_with("ada-lovelace-"));

  // Anyone reads the profile, without signing in.
  const auto profile = cloud.read("", "publicProfiles/" + slug);
  ASSERT_EQ(profile.status, 200);
  const auto data = profile.json_body()["document"]["data"];
  EXPECT_EQ(data["displayName"], "Ada Lovelace");
  EXPECT_EQ(data["badges"], json({"welcome", "collector"}));
  // With an empty administrator list the index comes from the uid, not from a place in the list.
  EXPECT_EQ(data["swarmIndex"], functions::swarm_index(ada.uid, "ada@example.test", {}));
  EXPECT_TRUE(data["photoURL"].is_null());
  EXPECT_EQ(
      cloud.read(ada.id_token, "users/" + ada.uid).json_body()["document"]["data"]["publicSlug"],
      slug);

  // The profile names the person: it leaves with the account.
  ASSERT_EQ(cloud.post("/auth/delete", json::object(), ada.id_token).status, 200);
  // Reading a deleted document is still an ordinary answer, with exists set to false, not an
  // error.
  EXPECT_EQ(cloud.read("", "publicProfiles/" + slug).json_body()["document"]["exists"], false);
}

TEST(EnsurePublicProfile, NeverPublishesTheAddressOfAMemberWithoutAName) {
  CloudHarness cloud;
  const auto quiet = cloud.sign_up("grace.private@example.test");
  const auto slug = ensure(cloud, quiet);
  EXPECT_EQ(slug.find("grace"), std::string::npos) << slug;
  const auto profile = cloud.read("", "publicProfiles/" + slug).json_body()["document"]["data"];
  EXPECT_EQ(profile["displayName"], "Swarm Member");
  // Searching the whole serialized profile catches the address in whichever field it might turn
  // up.
  EXPECT_EQ(profile.dump().find("grace"), std::string::npos) << profile.dump();
}

TEST(EnsurePublicProfile, IsForSignedInFullAccounts) {
  CloudHarness cloud;
  // A guest holds a valid token, so the refusal differs from that of a caller without one:
  // failed-precondition here, unauthenticated below.
  const auto guest = cloud.anonymous();
  EXPECT_EQ(call(cloud, "ensurePublicProfile", json::object(), guest.id_token).error_code(),
            "functions/failed-precondition");
  EXPECT_EQ(call(cloud, "ensurePublicProfile", json::object(), "").error_code(),
            "functions/unauthenticated");
  const auto user = cloud.sign_up("args@example.test");
  EXPECT_EQ(call(cloud, "ensurePublicProfile", {{"slug", "chosen"}}, user.id_token).error_code(),
            "functions/invalid-argument");
}

TEST(SwarmIndex, MatchesTheUisRule) {
  const std::vector<std::string> admins = {"first@example.test", "second@example.test"};
  // Administrators are numbered by their place in the list, counted from one.
  EXPECT_EQ(functions::swarm_index("u", "first@example.test", admins), 1);
  EXPECT_EQ(functions::swarm_index("u", "second@example.test", admins), 2);
  EXPECT_EQ(functions::swarm_index("", "x@example.test", admins), 42);
  // h over "ab": h = 97, then 98 + (97 << 5) - 97 = 3105; 3105 % 420000 + 137.
  EXPECT_EQ(functions::swarm_index("ab", "", admins), 3105 + 137);
  const auto index = functions::swarm_index("AnyUid123", "", admins);
  // The remainder lies in 0 to 419999, so the index lies in 137 to 420136. Nine characters push
  // the hash past 32 bits, and a negative remainder would break the lower bound.
  EXPECT_GE(index, 137);
  EXPECT_LT(index, 420137);
}

TEST(ExchangePlayGamesCode, AnswersFailedPreconditionWithoutPlayGames) {
  CloudHarness cloud;
  const auto user = cloud.anonymous();
  const auto reply =
      call(cloud, "exchangePlayGamesCode", {{"serverAuthCode", "4/abc"}}, user.id_token);
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.error_code(), "functions/failed-precondition");
  // The arguments are checked before the configuration: the same service answers invalid-argument
  // when the code is absent.
  EXPECT_EQ(call(cloud, "exchangePlayGamesCode", json::object(), user.id_token).error_code(),
            "functions/invalid-argument");
}

}  // namespace
}  // namespace glimmet::cloud::testing
