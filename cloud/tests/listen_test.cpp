// Live queries by long polling: the current result first, then each change,
// resumable from the last version received.
#include <gtest/gtest.h>

#include <future>

#include "cloud/tests/cloud_harness.hpp"

namespace glimmet::cloud::testing {
namespace {

class Listen : public ::testing::Test {
 protected:
  CloudHarness cloud;
  Account user = cloud.sign_up("listener@example.test");

  json poll(const json& target, const json& since, int wait_ms, const std::string& token) {
    json body = {{"target", target}, {"waitMs", wait_ms}};
    if (!since.is_null()) body["since"] = since;
    const auto reply = cloud.post("/listen", body, token);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json_body();
  }
  json poll(const json& target, const json& since = nullptr, int wait_ms = 0) {
    return poll(target, since, wait_ms, user.id_token);
  }
  json chats_query() {
    return {{"query",
             {{"collection", "chats"},
              {"where", {{{"field", "userId"}, {"op", "=="}, {"value", user.uid}}}},
              {"orderBy", {{{"field", "updatedAt"}, {"direction", "desc"}}}}}}};
  }
};

TEST_F(Listen, DocumentFirstTheCurrentCopyThenEachChange) {
  const auto path = "users/" + user.uid;
  const json target = {{"document", path}};
  const auto first = poll(target);
  EXPECT_EQ(first["changed"], true);
  EXPECT_EQ(first["document"]["exists"], false);

  const auto quiet = poll(target, first["version"]);
  EXPECT_EQ(quiet["changed"], false);
  EXPECT_EQ(quiet["version"], first["version"]);

  // A poll that waits is answered by the next commit to the document.
  auto waiting =
      std::async(std::launch::async, [&] { return poll(target, first["version"], 50'000); });
  ASSERT_EQ(cloud.set(user.id_token, path, {{"n", 1}}).status, 200);
  const auto change = waiting.get();
  EXPECT_EQ(change["changed"], true);
  EXPECT_EQ(change["document"]["data"]["n"], 1);
  EXPECT_GT(change["version"].get<long>(), first["version"].get<long>());

  ASSERT_EQ(cloud.commit(user.id_token, {{{"op", "delete"}, {"path", path}}}).status, 200);
  const auto deleted = poll(target, change["version"]);
  EXPECT_EQ(deleted["changed"], true);
  EXPECT_EQ(deleted["document"]["exists"], false);
}

TEST_F(Listen, ResumingAfterADroppedConnectionDeliversWhatWasMissed) {
  const auto path = "users/" + user.uid + "/pets/p";
  const json target = {{"document", path}};
  const auto seen = poll(target);
  // Three commits while the client was away: one answer with the latest state.
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(cloud.set(user.id_token, path, {{"n", i}}).status, 200);
  const auto resumed = poll(target, seen["version"]);
  EXPECT_EQ(resumed["changed"], true);
  EXPECT_EQ(resumed["document"]["data"]["n"], 3);
  EXPECT_EQ(poll(target, resumed["version"])["changed"], false);
}

TEST_F(Listen, UnrelatedCommitsDoNotWakeAListener) {
  const json target = {{"document", "users/" + user.uid + "/pets/a"}};
  const auto seen = poll(target);
  ASSERT_EQ(cloud.set(user.id_token, "users/" + user.uid + "/pets/b", {{"n", 1}}).status, 200);
  EXPECT_EQ(poll(target, seen["version"])["changed"], false);
}

TEST_F(Listen, QueryDeliversTheWholeResultOnEachChange) {
  const auto target = chats_query();
  const auto first = poll(target);
  EXPECT_TRUE(first["documents"].empty());
  auto waiting =
      std::async(std::launch::async, [&] { return poll(target, first["version"], 50'000); });
  ASSERT_EQ(
      cloud
          .commit(
              user.id_token,
              {{{"op", "set"},
                {"path", "chats/a"},
                {"data", {{"userId", user.uid}, {"updatedAt", {{"__op", "serverTimestamp"}}}}}}})
          .status,
      200);
  const auto one = waiting.get();
  ASSERT_EQ(one["documents"].size(), 1u);
  ASSERT_EQ(
      cloud
          .commit(
              user.id_token,
              {{{"op", "set"},
                {"path", "chats/b"},
                {"data", {{"userId", user.uid}, {"updatedAt", {{"__op", "serverTimestamp"}}}}}}})
          .status,
      200);
  const auto two = poll(target, one["version"]);
  ASSERT_EQ(two["documents"].size(), 2u);
  EXPECT_EQ(two["documents"][0]["path"], "chats/b");  // newest first
}

TEST_F(Listen, EveryPollIsCheckedAgainstTheRules) {
  const auto intruder = cloud.sign_up("intruder@example.test");
  const json target = {{"document", "users/" + user.uid}};
  const auto seen = poll(target);
  for (const json& since : {json(nullptr), seen["version"]}) {
    json body = {{"target", target}, {"waitMs", 0}};
    if (!since.is_null()) body["since"] = since;
    EXPECT_EQ(cloud.post("/listen", body, intruder.id_token).error_code(), "permission-denied");
  }
  json query = chats_query();
  EXPECT_EQ(cloud.post("/listen", {{"target", query}}, intruder.id_token).error_code(),
            "permission-denied");
}

TEST_F(Listen, BadRequestsAreRefused) {
  const json cases[] = {
      {{"target", {{"document", "users"}}}},
      {{"target", {{"document", "users/x"}, {"query", {{"collection", "chats"}}}}}},
      {{"target", json::object()}},
      {{"target", {{"document", "users/x"}}}, {"since", -1}},
      {{"target", {{"document", "users/x"}}}, {"waitMs", 600000}},
      {{"target", {{"document", "users/x"}}}, {"cursor", 1}},
  };
  for (const auto& body : cases)
    EXPECT_EQ(cloud.post("/listen", body, user.id_token).error_code(), "invalid-argument")
        << body.dump();
}

TEST(ListenRestart, AVersionFromBeforeARestartGetsAFreshCopy) {
  TempFolder shared;
  json version;
  std::string token, path;
  {
    CloudHarness cloud([&](CloudConfig& c) { c.data_dir = shared.path(); });
    const auto user = cloud.sign_up("restart@example.test");
    token = user.id_token;
    path = "users/" + user.uid;
    ASSERT_EQ(cloud.set(token, path, {{"n", 1}}).status, 200);
    version =
        cloud.post("/listen", {{"target", {{"document", path}}}}, token).json_body()["version"];
    ASSERT_EQ(cloud.set(token, path, {{"n", 2}}).status, 200);
  }
  CloudHarness cloud([&](CloudConfig& c) { c.data_dir = shared.path(); });
  const auto resumed = cloud.post(
      "/listen", {{"target", {{"document", path}}}, {"since", version}, {"waitMs", 0}}, token);
  ASSERT_EQ(resumed.status, 200) << resumed.body;
  EXPECT_EQ(resumed.json_body()["changed"], true);
  EXPECT_EQ(resumed.json_body()["document"]["data"]["n"], 2);
}

TEST(ChangeHub, AnswersFromItsHistoryAndAssumesChangeBeyondIt) {
  listen::ChangeHub hub(10, 2);  // remembers the last two commits
  hub.publish(11, {"a", "col"});
  hub.publish(12, {"b", "col"});
  hub.publish(13, {"c"});
  struct Case {
    std::string key;
    std::int64_t since;
    bool changed;
  };
  const Case cases[] = {
      {"a", 12, false}, {"b", 11, true}, {"a", 11, false}, {"col", 12, false},
      {"c", 12, true},  {"a", 10, true},  // commit 11 has left the history: assume a change
      {"z", 14, true},                    // a version never issued
      {"z", 13, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hub.changed_since(c.key, c.since), c.changed) << c.key << " since " << c.since;
}

}  // namespace
}  // namespace glimmet::cloud::testing
