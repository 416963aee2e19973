// The access rules, row by row: who may do what to which document, and which
// queries are allowed and what they may see.
#include <gtest/gtest.h>

#include "cloud/tests/cloud_harness.hpp"

namespace glimmet::cloud::testing {
namespace {

class AccessRules : public ::testing::Test {
 protected:
  // Runs before each test on a new service, so no test sees another's writes. The accounts come
  // first because the documents below are written with their tokens.
  void SetUp() override {
    owner = cloud.sign_up("owner@example.test");
    other = cloud.sign_up("other@example.test");
    guest = cloud.anonymous();
    // The administrator has to come in through the Google provider, here with a token from the
    // harness's fake issuer. An account made with a password would not gain the role, even with a
    // listed address.
    const fakes::GoogleUser admin_person{"admin-sub", std::string(kAdminEmail), true, "Admin", ""};
    const auto reply =
        cloud.post("/auth/signInWithIdp",
                   {{"providerId", "google.com"},
                    {"idToken", cloud.google().id_token(admin_person, std::string(kWebClient))}});
    // Put together by hand from the sign-in reply. The last field is left empty because these
    // tests use just the uid and the token.
    admin = {reply.json_body()["user"]["uid"], reply.json_body()["idToken"], ""};
    // A password account with the administrator's address proves nothing.
    pretender = cloud.sign_up("pretender@example.test");

    // Writing with the owner's token also makes the owner the recorded creator. The rows on
    // feedback/f1 and publicShares/s1 depend on that, as neither document names its owner in its
    // data.
    const auto o = owner.id_token;
    ASSERT_EQ(cloud.set(o, "users/" + owner.uid, {{"name", "Owner"}}).status, 200);
    ASSERT_EQ(cloud.set(o, "users/" + owner.uid + "/pets/p1", {{"name", "Bug"}}).status, 200);
    ASSERT_EQ(cloud.set(o, "chats/c1", {{"userId", owner.uid}, {"title", "Mine"}}).status, 200);
    // Must follow the chat, since access to a message is decided by the owner of the chat above
    // it.
    ASSERT_EQ(cloud.set(o, "chats/c1/messages/m1", {{"role", "user"}}).status, 200);
    ASSERT_EQ(cloud.set(o, "feedback/f1", vote("bad")).status, 200);
    ASSERT_EQ(cloud.set(o, "publicShares/s1", {{"title", "Shared"}}).status, 200);
    ASSERT_EQ(
        cloud.set(admin.id_token, "system_config/api_base", {{"backendUrl", "https://a.test"}})
            .status,
        200);
    // No account may write these two documents, not even an administrator, so they are stored
    // through the service's own commit, which the access rules do not bind.
    std::vector<documents::Write> service(2);
    service[0].target = documents::parse_document_path("publicProfiles/slug1");
    service[0].data = {{"displayName", "Owner"}};
    service[1].target = documents::parse_document_path("test/connection");
    service[1].data = json::object();
    run_as_service(std::move(service));
  }

  // The field values match the filters of the reason step query in the Queries test, and the
  // timestamp is fixed, so votes from different accounts differ just in who created them.
  json vote(const std::string& type) {
    return {{"chatId", "c1"},
            {"persona", "flash"},
            {"feedbackType", type},
            {"timestamp", "2024-01-01T00:00:00Z"},
            {"messageId", "m1"}};
  }

  // Turns the coroutine into a blocking call: it gets an io_context of its own, and run() returns
  // once no work is left there, so the documents are in place before the tests read them.
  void run_as_service(std::vector<documents::Write> writes) {
    net::asio::io_context io;
    net::asio::co_spawn(io,
                        cloud.service().context().documents.commit_as_service(std::move(writes)),
                        net::asio::detached);
    io.run();
  }

  // A name that is not listed falls through to the empty token. The tables use "none" for this,
  // but a misspelled name would also act as a caller without identity, and its denied rows would
  // still pass.
  std::string token(const std::string& who) {
    if (who == "owner") return owner.id_token;
    if (who == "other") return other.id_token;
    if (who == "guest") return guest.id_token;
    if (who == "admin") return admin.id_token;
    if (who == "pretender") return pretender.id_token;
    return "";  // no identity at all
  }

  // The pretender's address is put on the administrator list on purpose. The refusals it meets
  // then come from how it signed in, and not from a missing entry.
  CloudHarness cloud{[](CloudConfig& c) { c.admin_emails.push_back("pretender@example.test"); }};
  Account owner, other, guest, admin, pretender;
};

TEST_F(AccessRules, DocumentOperations) {
  struct Row {
    std::string who;
    std::string op;  // get, set, merge, update, create, delete
    std::string path;
    json data;
    bool allowed;
  };
  const auto o = owner.uid;
  // The rows run in order against one service, so an allowed write stays in effect for the rows
  // after it. The order matters in places: the refused merge that would hand chats/c1 to the other
  // account must leave it with the owner, or the message rows that follow would turn out the other
  // way. A new row should not delete or reassign a document that later rows use.
  const std::vector<Row> rows = {
      // users/{uid}/**: that account only
      {"owner", "get", "users/" + o, nullptr, true},
      {"other", "get", "users/" + o, nullptr, false},
      {"admin", "get", "users/" + o, nullptr, false},
      {"none", "get", "users/" + o, nullptr, false},
      {"owner", "set", "users/" + o + "/pets/p2", {{"name", "Cat"}}, true},
      {"other", "set", "users/" + o + "/pets/p3", {{"name", "Cat"}}, false},
      {"other", "delete", "users/" + o + "/pets/p1", nullptr, false},
      // chats/{id}: the account named by userId; a new chat must name its creator
      {"owner", "get", "chats/c1", nullptr, true},
      {"other", "get", "chats/c1", nullptr, false},
      {"none", "get", "chats/c1", nullptr, false},
      {"other", "get", "chats/missing", nullptr, false},
      {"owner", "create", "chats/c2", {{"userId", o}}, true},
      {"other", "create", "chats/c3", {{"userId", o}}, false},
      {"other", "create", "chats/c4", {{"userId", other.uid}}, true},
      {"owner", "merge", "chats/c1", {{"title", "Renamed"}}, true},
      {"other", "merge", "chats/c1", {{"title", "Hijacked"}}, false},
      {"owner", "merge", "chats/c1", {{"userId", other.uid}}, false},
      {"other", "delete", "chats/c1", nullptr, false},
      // chats/{id}/messages: through the chat's owner
      {"owner", "get", "chats/c1/messages/m1", nullptr, true},
      {"other", "get", "chats/c1/messages/m1", nullptr, false},
      {"owner", "set", "chats/c1/messages/m2", {{"role", "ai"}}, true},
      {"other", "set", "chats/c1/messages/m3", {{"role", "ai"}}, false},
      {"other", "set", "chats/nochat/messages/m1", {{"role", "ai"}}, false},
      // feedback: created by anyone signed in; its creator and administrators read it
      {"other", "create", "feedback/f2", {{"feedbackType", "good"}}, true},
      {"guest", "create", "feedback/f3", {{"feedbackType", "good"}}, true},
      {"none", "create", "feedback/f4", {{"feedbackType", "good"}}, false},
      {"owner", "get", "feedback/f1", nullptr, true},
      {"admin", "get", "feedback/f1", nullptr, true},
      {"pretender", "get", "feedback/f1", nullptr, false},
      {"other", "get", "feedback/f1", nullptr, false},
      {"owner", "update", "feedback/f1", {{"reason", "Too long"}}, true},
      {"owner", "update", "feedback/f1", {{"persona", "grok"}}, false},
      {"other", "update", "feedback/f1", {{"reason", "Slow"}}, false},
      {"owner", "delete", "feedback/f1", nullptr, false},
      // publicShares: anyone reads; created once; only its creator changes it
      {"none", "get", "publicShares/s1", nullptr, true},
      {"other", "create", "publicShares/s2", {{"title", "Theirs"}}, true},
      {"none", "create", "publicShares/s5", {{"title", "Nobody's"}}, false},
      {"other", "set", "publicShares/s1", {{"title", "Overwritten"}}, false},
      {"other", "delete", "publicShares/s1", nullptr, false},
      {"owner", "merge", "publicShares/s1", {{"title", "Edited"}}, true},
      // publicProfiles: anyone reads; only the service writes
      {"none", "get", "publicProfiles/slug1", nullptr, true},
      {"owner", "set", "publicProfiles/slug1", {{"displayName", "Forged"}}, false},
      {"owner", "set", "publicProfiles/mine", {{"displayName", "Forged"}}, false},
      // system_config/api_base: anyone reads, only administrators write
      {"none", "get", "system_config/api_base", nullptr, true},
      {"other", "get", "system_config/api_base", nullptr, true},
      {"other", "merge", "system_config/api_base", {{"backendUrl", "https://b.test"}}, false},
      {"pretender", "merge", "system_config/api_base", {{"backendUrl", "https://b.test"}}, false},
      {"none", "merge", "system_config/api_base", {{"backendUrl", "https://c.test"}}, false},
      {"admin", "merge", "system_config/api_base", {{"backendUrl", "https://d.test"}}, true},
      {"other", "set", "system_config/other", {{"a", 1}}, false},
      // test/connection: read only
      {"none", "get", "test/connection", nullptr, true},
      {"owner", "set", "test/connection", {{"a", 1}}, false},
      // everything else: nobody
      {"owner", "get", "elsewhere/x", nullptr, false},
      {"admin", "set", "elsewhere/x", {{"a", 1}}, false},
  };
  for (const auto& row : rows) {
    Reply reply;
    if (row.op == "get") {
      reply = cloud.read(token(row.who), row.path);
    } else {
      json write = {{"op", row.op}, {"path", row.path}};
      // Each operation has its own form: update sends "fields", set, merge and create send "data",
      // and delete sends neither.
      if (row.op == "update")
        write["fields"] = row.data;
      else if (row.op != "delete")
        write["data"] = row.data;
      // The explicit array keeps this a list of one write. Plain braces around a single json value
      // may be read as a copy of it.
      reply = cloud.commit(token(row.who), json::array({write}));
    }
    const auto label = row.who + " " + row.op + " " + row.path;
    if (row.allowed) {
      EXPECT_EQ(reply.status, 200) << label << ": " << reply.body;
    } else {
      // Each refusal looks the same, whether the caller has no identity, the wrong one, or asks
      // for a chat that does not exist. A stranger therefore cannot tell chats/missing from
      // chats/c1 by the answer.
      EXPECT_EQ(reply.status, 403) << label << ": " << reply.body;
      EXPECT_EQ(reply.error_code(), "permission-denied") << label;
    }
  }
}

TEST_F(AccessRules, Queries) {
  // A second vote with the same contents as feedback/f1 but another creator, so the two can be
  // told apart by creator alone.
  ASSERT_EQ(cloud.set(other.id_token, "feedback/f9", vote("bad")).status, 200);
  auto eq = [](const std::string& field, const json& value) {
    return json{{"field", field}, {"op", "=="}, {"value", value}};
  };
  struct Row {
    std::string who;
    json query;
    bool allowed;
    std::vector<std::string> expected;  // when allowed
  };
  const auto o = owner.uid;
  // Nothing here names the caller, and both votes match. The service has to narrow the result to
  // the caller's own votes before it applies the limit of 1: if it cut first, either the owner or
  // the other account would get an empty list instead of f1 or f9.
  const json reason_step = {
      {"collection", "feedback"},
      {"where", {eq("chatId", "c1"), eq("persona", "flash"), eq("feedbackType", "bad")}},
      {"orderBy", {{{"field", "timestamp"}, {"direction", "desc"}}}},
      {"limit", 1}};
  // A query is judged by what it asks for, not by what it would find: the owner may not list chats
  // without the userId filter, although the one chat stored is the owner's. Being readable one by
  // one does not make a collection listable either, as the publicShares and publicProfiles rows
  // show. In the administrator's row both votes have the same timestamp, so f1 before f9 rests on
  // how ties are ordered.
  const std::vector<Row> rows = {
      {"owner", {{"collection", "chats"}, {"where", {eq("userId", o)}}}, true, {"chats/c1"}},
      {"owner", {{"collection", "chats"}}, false, {}},
      {"other", {{"collection", "chats"}, {"where", {eq("userId", o)}}}, false, {}},
      {"none", {{"collection", "chats"}, {"where", {eq("userId", o)}}}, false, {}},
      {"owner", {{"collection", "chats/c1/messages"}}, true, {"chats/c1/messages/m1"}},
      {"other", {{"collection", "chats/c1/messages"}}, false, {}},
      {"owner", {{"collection", "users/" + o + "/pets"}}, true, {"users/" + o + "/pets/p1"}},
      {"other", {{"collection", "users/" + o + "/pets"}}, false, {}},
      {"owner", {{"collection", "users"}}, false, {}},
      // The reason step finds the caller's own vote, never another's.
      {"owner", reason_step, true, {"feedback/f1"}},
      {"other", reason_step, true, {"feedback/f9"}},
      {"admin",
       {{"collection", "feedback"}, {"orderBy", {{{"field", "timestamp"}}}}},
       true,
       {"feedback/f1", "feedback/f9"}},
      {"none", reason_step, false, {}},
      {"none", {{"collection", "publicShares"}}, false, {}},
      {"owner", {{"collection", "publicProfiles"}}, false, {}},
  };
  for (const auto& row : rows) {
    const auto reply = cloud.query(token(row.who), row.query);
    const auto label = row.who + " " + row.query.dump();
    if (!row.allowed) {
      EXPECT_EQ(reply.error_code(), "permission-denied") << label;
      continue;
    }
    // Fatal, unlike the check for refused rows, because the code below reads documents from the
    // body.
    ASSERT_EQ(reply.status, 200) << label << ": " << reply.body;
    std::vector<std::string> paths;
    // The body needs a name of its own: looping directly over a part of a temporary would leave
    // the loop with a dangling reference.
    const auto body = reply.json_body();
    for (const auto& doc : body["documents"]) paths.push_back(doc["path"]);
    // Compares order and number as well as content, so an extra document fails the row just as a
    // missing one does.
    EXPECT_EQ(paths, row.expected) << label;
  }
}

}  // namespace
}  // namespace glimmet::cloud::testing
