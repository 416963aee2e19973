// What is left behind when a conversation or a whole account goes: nothing
// it owns, read back from the database itself.
#include <gtest/gtest.h>

#include <set>

#include "cloud/tests/cloud_harness.hpp"

namespace glimmet::cloud::testing {
namespace {

// Every stored path, with its creator ("" for none), straight from the database.
std::set<std::pair<std::string, std::string>> stored(CloudHarness& cloud) {
  // Read past the service's own API, so that no access rule can hide a leftover row. The query
  // sets no order, hence the set.
  const auto found = cloud.stored("SELECT path, coalesce(creator, '') FROM documents");
  std::set<std::pair<std::string, std::string>> rows;
  for (std::size_t r = 0; r < found.size(); ++r) rows.emplace(found.text(r, 0), found.text(r, 1));
  return rows;
}

// Drops the creators for a test that only asks which documents remain.
std::set<std::string> paths(const std::set<std::pair<std::string, std::string>>& rows) {
  std::set<std::string> result;
  for (const auto& [path, creator] : rows) result.insert(path);
  return result;
}

TEST(OwnedData, DeletingAConversationTakesItsMessagesInTheSameCommit) {
  CloudHarness cloud;
  const auto owner = cloud.sign_up("owner@example.test");
  const auto& t = owner.id_token;
  // chats/c10 is there because its path begins with chats/c1: a deletion that matched the bare
  // prefix, without the slash, would take it and its message too.
  ASSERT_EQ(cloud
                .commit(t, {write_op("set", "chats/c1", {{"userId", owner.uid}}),
                            write_op("set", "chats/c1/messages/m1", {{"role", "user"}}),
                            write_op("set", "chats/c1/messages/m2", {{"role", "ai"}}),
                            write_op("set", "chats/c10", {{"userId", owner.uid}}),
                            write_op("set", "chats/c10/messages/m1", {{"role", "user"}})})
                .status,
            200);
  // A message written in the same batch as the deletion goes too.
  ASSERT_EQ(cloud
                .commit(t, {write_op("set", "chats/c1/messages/m3", {{"role", "user"}}),
                            write_op("delete", "chats/c1")})
                .status,
            200);
  // m3 was set ahead of the deletion within one commit, so the removal has to cover the batch's
  // own writes and not just the rows stored before it.
  EXPECT_EQ(paths(stored(cloud)), (std::set<std::string>{"chats/c10", "chats/c10/messages/m1"}));
}

TEST(OwnedData, DeletingAnAccountRemovesEverythingItOwnsAndUnnamesItsFeedback) {
  CloudHarness cloud;
  const auto leaving = cloud.sign_up("leaving@example.test");
  const auto staying = cloud.sign_up("staying@example.test");
  const auto home = "users/" + leaving.uid;
  // One document of each kind an account leaves behind. The data of the share and the feedback
  // does not name the account, so the link to it has to come from the stored creator.
  ASSERT_EQ(
      cloud
          .commit(leaving.id_token, {write_op("set", home, {{"name", "Leaving"}}),
                                     write_op("set", home + "/pets/p1", {{"name", "Bug"}}),
                                     write_op("set", "chats/c1", {{"userId", leaving.uid}}),
                                     write_op("set", "chats/c1/messages/m1", {{"role", "user"}}),
                                     write_op("set", "publicShares/s1", {{"title", "Shared"}}),
                                     write_op("set", "feedback/f1", {{"feedbackType", "good"}})})
          .status,
      200);
  // The second account holds similar documents, to show that the deletion stops at the first
  // account's own.
  ASSERT_EQ(
      cloud
          .commit(staying.id_token, {write_op("set", "users/" + staying.uid, {{"name", "Staying"}}),
                                     write_op("set", "chats/c2", {{"userId", staying.uid}}),
                                     write_op("set", "chats/c2/messages/m1", {{"role", "user"}}),
                                     write_op("set", "publicShares/s2", {{"title", "Theirs"}})})
          .status,
      200);

  ASSERT_EQ(cloud.post("/auth/delete", json::object(), leaving.id_token).status, 200);
  // The sets must match exactly, so a leftover row fails the test just as a missing one does. The
  // feedback stays but its creator is cleared, while the other account's rows keep theirs.
  EXPECT_EQ(stored(cloud), (std::set<std::pair<std::string, std::string>>{
                               {"users/" + staying.uid, staying.uid},
                               {"chats/c2", staying.uid},
                               {"chats/c2/messages/m1", staying.uid},
                               {"publicShares/s2", staying.uid},
                               {"feedback/f1", ""},
                           }));
}

}  // namespace
}  // namespace glimmet::cloud::testing
