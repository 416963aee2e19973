// Live queries by long polling: the current result first, then each change,
// resumable from the last version received.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>

#include "cloud/listen/watch_keys.hpp"
#include "cloud/tests/cloud_harness.hpp"

namespace glimmet::cloud::testing {
namespace {

// Each test gets its own service and one signed-in account. The order of the members matters: user
// is made by a call on cloud, so cloud has to be declared first.
class Listen : public ::testing::Test {
 protected:
  CloudHarness cloud;
  Account user = cloud.sign_up("listener@example.test");

  // A null since is left out of the body, which asks for the current copy at once. A status other
  // than 200 is recorded but does not stop the test, so the caller still gets the error body to
  // look at.
  json poll(const json& target, const json& since, int wait_ms, const std::string& token) {
    json body = {{"target", target}, {"waitMs", wait_ms}};
    if (!since.is_null()) body["since"] = since;
    const auto reply = cloud.post("/listen", body, token);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json_body();
  }
  // With the default wait of 0 a poll with nothing to report answers "changed": false straight
  // away instead of being held open.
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
  // The write may commit before or after the other thread's poll arrives. Both orders must give
  // the same answer, because the poll names a version older than this commit.
  ASSERT_EQ(cloud.set(user.id_token, path, {{"n", 1}}).status, 200);
  const auto change = waiting.get();
  EXPECT_EQ(change["changed"], true);
  EXPECT_EQ(change["document"]["data"]["n"], 1);
  EXPECT_GT(change["version"].get<long>(), first["version"].get<long>());

  // A deletion counts as a change, and the answer then looks like that for a document never
  // written: exists is false.
  ASSERT_EQ(cloud.commit(user.id_token, {{{"op", "delete"}, {"path", path}}}).status, 200);
  const auto deleted = poll(target, change["version"]);
  EXPECT_EQ(deleted["changed"], true);
  EXPECT_EQ(deleted["document"]["exists"], false);
}

TEST_F(Listen, ResumingAfterADroppedConnectionDeliversWhatWasMissed) {
  const auto path = "users/" + user.uid + "/pets/p";
  const json target = {{"document", path}};
  // This version is taken before the document exists, so all three commits below are newer than
  // it.
  const auto seen = poll(target);
  // Three commits while the client was away: one answer with the latest state.
  for (int i = 1; i <= 3; ++i) ASSERT_EQ(cloud.set(user.id_token, path, {{"n", i}}).status, 200);
  const auto resumed = poll(target, seen["version"]);
  EXPECT_EQ(resumed["changed"], true);
  EXPECT_EQ(resumed["document"]["data"]["n"], 3);
  // The version in the answer has to cover all three commits. Were it that of the first one
  // missed, this poll would report the same state as a change again.
  EXPECT_EQ(poll(target, resumed["version"])["changed"], false);
}

TEST_F(Listen, UnrelatedCommitsDoNotWakeAListener) {
  const json target = {{"document", "users/" + user.uid + "/pets/a"}};
  const auto seen = poll(target);
  // The written document shares its collection with the watched one, so the listener stays quiet
  // only if a document target is matched by its full path.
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
  // The commit has already been answered, so this poll needs no wait to find it.
  const auto two = poll(target, one["version"]);
  // Only chats/b is new since the last version, yet chats/a comes along: a query's answer replaces
  // the client's list and is not a difference to merge.
  ASSERT_EQ(two["documents"].size(), 2u);
  EXPECT_EQ(two["documents"][0]["path"], "chats/b");  // newest first
}

TEST_F(Listen, EveryPollIsCheckedAgainstTheRules) {
  const auto intruder = cloud.sign_up("intruder@example.test");
  const json target = {{"document", "users/" + user.uid}};
  const auto seen = poll(target);
  // The resumed poll matters as much as the first: nothing has changed since that version, and
  // even the answer "unchanged" must be withheld from an account that may not read the document.
  for (const json& since : {json(nullptr), seen["version"]}) {
    json body = {{"target", target}, {"waitMs", 0}};
    if (!since.is_null()) body["since"] = since;
    EXPECT_EQ(cloud.post("/listen", body, intruder.id_token).error_code(), "permission-denied");
  }
  // The filter names the listener's uid while the token is the intruder's, so asking for somebody
  // else's list by its owner is refused as well.
  json query = chats_query();
  EXPECT_EQ(cloud.post("/listen", {{"target", query}}, intruder.id_token).error_code(),
            "permission-denied");
}

TEST_F(Listen, BadRequestsAreRefused) {
  // In order: a path that names a collection, a document and a query together, neither of them, a
  // negative version, a wait that is too long (50000 ms is accepted above) and an unknown field.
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

// Every target of a client in one poll: the answer names the targets that
// changed, each with its version.
class ListenMany : public Listen {
 protected:
  // `targets` as a braced list: an array even of one target.
  json poll_many(std::initializer_list<json> list, int wait_ms = 0, const std::string& token = {}) {
    // Built by push_back because a braced list with a single json value may be read by the library
    // as a copy of that value instead of an array around it.
    json targets = json::array();
    for (const auto& target : list) targets.push_back(target);
    return poll_many(targets, wait_ms, token);
  }
  // An empty token stands for the fixture's own account.
  json poll_many(const json& targets, int wait_ms, const std::string& token) {
    const auto reply = cloud.post("/listen", {{"targets", targets}, {"waitMs", wait_ms}},
                                  token.empty() ? user.id_token : token);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json_body();
  }
  // Unlike poll, this sends a missing version as an explicit null, which the service has to treat
  // as a first request.
  static json entry(const std::string& id, const json& target, const json& since = nullptr) {
    return {{"id", id}, {"target", target}, {"since", since}};
  }
  // Keyed by id so that no test depends on the order of the results. Two results with one id would
  // collapse into one entry, so the size checks count distinct ids.
  static std::map<std::string, json> by_id(const json& answer) {
    std::map<std::string, json> results;
    for (const auto& result : answer["results"]) results[result["id"]] = result;
    return results;
  }
};

TEST_F(ListenMany, OnePollCarriesEveryTargetAndAnswersTheOnesThatChanged) {
  const json home = {{"document", "users/" + user.uid}};
  const json pets = {{"query", {{"collection", "users/" + user.uid + "/pets"}}}};
  const auto first =
      by_id(poll_many({entry("home", home), entry("pets", pets), entry("chats", chats_query())}));
  // Without a version every target is answered, even those that have nothing to show yet.
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first.at("home")["document"]["exists"], false);
  EXPECT_TRUE(first.at("pets")["documents"].empty());
  // One target's version serves as the starting point for all three, which works only because
  // versions number the service's commits and not the changes of a single target.
  const auto seen = first.at("home")["version"];

  const json waiting_targets = json::array(
      {entry("home", home, seen), entry("pets", pets, seen), entry("chats", chats_query(), seen)});
  EXPECT_TRUE(poll_many(waiting_targets, 0, {})["results"].empty());
  auto waiting =
      std::async(std::launch::async, [&] { return poll_many(waiting_targets, 50'000, {}); });
  ASSERT_EQ(cloud.set(user.id_token, "users/" + user.uid + "/pets/p1", {{"name", "Bit"}}).status,
            200);
  const auto change = by_id(waiting.get());
  // Writing users/<uid>/pets/p1 wakes the pets query but not the home document users/<uid>,
  // although its path begins with it.
  ASSERT_EQ(change.size(), 1u);
  ASSERT_EQ(change.at("pets")["documents"].size(), 1u);
  EXPECT_EQ(change.at("pets")["documents"][0]["data"]["name"], "Bit");
  EXPECT_GT(change.at("pets")["version"].get<long>(), seen.get<long>());
}

TEST_F(ListenMany, ARefusedTargetIsAnsweredAloneAndAtOnce) {
  const auto other = cloud.sign_up("other-listener@example.test");
  const json mine = {{"document", "users/" + user.uid}};
  const json theirs = {{"document", "users/" + other.uid}};
  const auto seen = by_id(poll_many({entry("mine", mine)})).at("mine")["version"];
  // "mine" carries a current version and so has nothing to say. With a wait of 50 seconds, only
  // the refusal of "theirs" can end the poll early, both on a first request and on a resumed one.
  for (const json& since : {json(nullptr), seen}) {
    const auto answer =
        by_id(poll_many({entry("mine", mine, seen), entry("theirs", theirs, since)}, 50'000));
    ASSERT_EQ(answer.size(), 1u) << since;
    EXPECT_EQ(answer.at("theirs")["error"]["code"], "permission-denied");
  }
  // A target the service cannot read at all is refused on its own too.
  const auto bad = by_id(poll_many({entry("mine", mine), entry("bad", {{"document", "users"}})}));
  // As the only target of a poll this path fails the whole request. Here the reply is still 200,
  // as poll_many expects, and the good target gets its first copy.
  EXPECT_EQ(bad.at("bad")["error"]["code"], "invalid-argument");
  EXPECT_EQ(bad.at("mine")["document"]["exists"], false);
}

TEST_F(ListenMany, AnotherAccountsConversationDoesNotWakeMyList) {
  const auto other = cloud.sign_up("neighbour@example.test");
  const auto seen = by_id(poll_many({entry("chats", chats_query())})).at("chats")["version"];
  const json theirs = {{"userId", other.uid}, {"updatedAt", {{"__op", "serverTimestamp"}}}};
  // This commit is in the watched collection but fails the query's userId filter, so waking on the
  // collection alone would be too broad.
  ASSERT_EQ(cloud.set(other.id_token, "chats/theirs", theirs).status, 200);
  EXPECT_TRUE(poll_many({entry("chats", chats_query(), seen)})["results"].empty());
  // One of mine does.
  const json mine_data = {{"userId", user.uid}, {"updatedAt", {{"__op", "serverTimestamp"}}}};
  ASSERT_EQ(cloud.set(user.id_token, "chats/mine", mine_data).status, 200);
  // The starting version still precedes both commits. The list is reported as changed because of
  // the second one, and holds only that document.
  const auto mine = by_id(poll_many({entry("chats", chats_query(), seen)}));
  ASSERT_EQ(mine.at("chats")["documents"].size(), 1u);
}

TEST_F(ListenMany, BadPollsAreRefusedWhole) {
  const json target = {{"document", "users/" + user.uid}};
  // In order: no targets, one id used twice, an empty id, an id of 129 characters, a version
  // outside the entries, both request forms at once, and a negative version in an entry. Such
  // faults refuse the whole poll, unlike a target that is merely unreadable.
  const json cases[] = {
      {{"targets", json::array()}},
      {{"targets", {entry("a", target), entry("a", target)}}},
      {{"targets", json::array({entry("", target)})}},
      {{"targets", json::array({entry(std::string(129, 'x'), target)})}},
      {{"targets", json::array({entry("a", target)})}, {"since", 1}},
      {{"targets", json::array({entry("a", target)})}, {"target", target}},
      {{"targets", json::array({{{"id", "a"}, {"target", target}, {"since", -2}}})}},
  };
  for (const auto& body : cases)
    EXPECT_EQ(cloud.post("/listen", body, user.id_token).error_code(), "invalid-argument")
        << body.dump();
}

TEST(ListenRestart, AVersionFromBeforeARestartGetsAFreshCopy) {
  // Declared outside the inner block so that the folder outlives the first service. That service
  // is gone before the second opens the same data.
  TempFolder shared;
  json version;
  std::string token, path;
  {
    CloudHarness cloud([&](CloudConfig& c) { c.data_dir = shared.path(); });
    const auto user = cloud.sign_up("restart@example.test");
    token = user.id_token;
    path = "users/" + user.uid;
    ASSERT_EQ(cloud.set(token, path, {{"n", 1}}).status, 200);
    // Taken between the two writes, so the client knows n = 1 and has yet to hear of n = 2.
    version =
        cloud.post("/listen", {{"target", {{"document", path}}}}, token).json_body()["version"];
    ASSERT_EQ(cloud.set(token, path, {{"n", 2}}).status, 200);
  }
  CloudHarness cloud([&](CloudConfig& c) { c.data_dir = shared.path(); });
  const auto resumed = cloud.post(
      "/listen", {{"target", {{"document", path}}}, {"since", version}, {"waitMs", 0}}, token);
  ASSERT_EQ(resumed.status, 200) << resumed.body;
  // An "unchanged" here would leave the client on n = 1 with no sign that it missed a commit.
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
  // After the three commits the history holds 12 and 13. For "a" since 11 both are known and
  // neither touches it, so the answer is no. Since 10 would also need commit 11, which is gone, so
  // the answer is yes.
  const Case cases[] = {
      {"a", 12, false}, {"b", 11, true}, {"a", 11, false}, {"col", 12, false},
      {"c", 12, true},  {"a", 10, true},  // commit 11 has left the history: assume a change
      {"z", 14, true},                    // a version never issued
      {"z", 13, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hub.changed_since(c.key, c.since), c.changed) << c.key << " since " << c.since;
}

TEST(ChangeHub, CommitsAnnouncedLateOrTwiceKeepTheHistoryExact) {
  listen::ChangeHub hub(10);
  hub.publish(12, {"b"});                   // 11 is not announced yet
  EXPECT_TRUE(hub.changed_since("z", 10));  // 11 may have touched anything
  EXPECT_FALSE(hub.changed_since("z", 11));
  // Fills the gap: from version 10 on, both commits are now known, and neither touches "z".
  hub.publish(11, {"a"});
  hub.publish(11, {"z"});  // a second announcement of 11 changes nothing
  EXPECT_FALSE(hub.changed_since("z", 10));
  EXPECT_TRUE(hub.changed_since("a", 10));
  // A commit whose keys are not known counts as touching every key, but only for listeners that
  // have not yet reached version 13.
  hub.publish_unknown(13);
  EXPECT_TRUE(hub.changed_since("z", 12));
  EXPECT_FALSE(hub.changed_since("z", 13));
}

TEST(WatchKeys, AFieldValueKeysItsCollectionOnly) {
  std::vector<listen::WatchKey> keys;
  const json before = {{"userId", "u1"}, {"n", 1}};
  const json after = {{"userId", "u2"}, {"n", 1.0}, {"body", std::string(5000, 'x')}};
  // Keys are taken from the copy before and the copy after the write, since a query must hear of a
  // document that leaves its result as well as of one that joins it.
  listen::add_write_keys(keys, "chats/c", "chats", &before, &after);
  // field_key gives no key for a value it does not index, and that counts as not found here.
  const auto has = [&](const std::optional<listen::WatchKey>& key) {
    return key && std::find(keys.begin(), keys.end(), *key) != keys.end();
  };
  EXPECT_TRUE(has(listen::field_key("chats", "userId", "u1")));  // it left u1's list
  EXPECT_TRUE(has(listen::field_key("chats", "userId", "u2")));  // and joined u2's
  EXPECT_TRUE(has(listen::field_key("chats", "n", 1)));          // 1 and 1.0 are equal
  EXPECT_FALSE(has(listen::field_key("feedback", "userId", "u1")));
  EXPECT_FALSE(listen::field_key("chats", "body", after["body"]));  // long texts are not keyed
  EXPECT_FALSE(listen::field_key("chats", "a.b", 1));               // nor nested fields
  EXPECT_TRUE(has(std::string("chats/c")));
  EXPECT_TRUE(has(std::string("chats")));
}

}  // namespace
}  // namespace glimmet::cloud::testing
