// One machine's data moved into PostgreSQL with glimmet-cloud-copy: a
// service on SQLite is stopped and copied, and a service on PostgreSQL then
// serves the same members, tokens and documents; a copy into a database in
// use, or one that fails half-way, writes nothing.
#include <gtest/gtest.h>

#include "cloud/storage/storage.hpp"
#include "cloud/tests/cloud_harness.hpp"
#include "cloud/tests/test_database.hpp"
#include "tests/support/files.hpp"
#include "tests/support/services.hpp"

namespace glimmet::cloud::testing {
namespace {

using glimmet::testing::ChildProcess;
using glimmet::testing::ServerProcess;

// The counterpart of CloudHarness::post for a service in a process of its own, reached by port
// alone. An empty token sends no Authorization header.
Reply post(unsigned short port, const std::string& path, const json& body,
           const std::string& token = {}) {
  net::Headers headers;
  if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
  return http_request(port, "POST", "/cloud/v1" + path, body.dump(), headers);
}

// The tests expect exit code 0 for a finished copy and 1 for one that was refused or failed; the
// output tells which.
struct CopyRun {
  int exit_code;
  std::string output;
};

// Runs the copy program to its end with the source directory and the target URL in its
// environment. The folder is declared before the child, so it outlives the process working in it.
CopyRun copy(const std::filesystem::path& data_dir, const std::string& url) {
  TempFolder folder{"glimmet-copy"};
  ChildProcess child(
      glimmet::testing::program_path("glimmet-cloud-copy"),
      {.environment = {{"CLOUD_DATA_DIR", data_dir.string()}, {"CLOUD_DATABASE_URL", url}},
       .folder = folder.path()});
  const int code = child.wait_exit();
  return {code, child.output()};
}

// Accounts, documents and signing keys stored, and the commit counter.
std::vector<std::int64_t> holdings(const std::string& url) {
  // Opens a storage of its own, so the numbers come from the database and not from a running
  // service. The four subqueries make a single row with one column each, returned in the order
  // accounts, documents, signing keys, commit version.
  auto storage = storage::open_storage({.database_url = url});
  const auto rows =
      stored_rows(*storage,
                  "SELECT (SELECT count(*) FROM accounts), (SELECT count(*) FROM documents), "
                  "(SELECT count(*) FROM signing_keys), (SELECT value FROM meta WHERE key = "
                  "'commit_version')");
  return {rows.integer(0, 0), rows.integer(0, 1), rows.integer(0, 2), rows.integer(0, 3)};
}

// Two separate folders keep source and target apart: the first holds the SQLite service's data,
// the second gives the path from which the target's database URL is made.
class CopyToPostgres : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so no test here starts a process
    // unless PostgreSQL is in use.
    if (!on_postgres()) GTEST_SKIP() << "the copy writes into PostgreSQL";
  }
  // A service on SQLite in `sqlite` (only PATH of the environment passes on).
  std::unique_ptr<ServerProcess> on_sqlite() {
    return std::make_unique<ServerProcess>(
        glimmet::testing::Environment{{"CLOUD_DATA_DIR", sqlite.path().string()}});
  }
  TempFolder sqlite{"glimmet-sqlite"};
  TempFolder schema{"glimmet-target"};
};

// Records the replies to a fixed set of reads before the move, replays the same requests
// afterwards and compares them whole. Tokens, password and commit counter are then tried one by
// one, since the reads alone would not show that they moved.
TEST_F(CopyToPostgres, APostgresServiceServesWhatTheSqliteOneDid) {
  auto before = on_sqlite();
  const auto signed_up = post(before->port(), "/auth/signUp",
                              {{"email", "move@example.test"}, {"password", "pw-123456"}});
  ASSERT_EQ(signed_up.status, 200) << signed_up.body;
  const auto uid = signed_up.json_body()["user"]["uid"].get<std::string>();
  const auto id_token = signed_up.json_body()["idToken"].get<std::string>();
  const auto refresh_token = signed_up.json_body()["refreshToken"].get<std::string>();
  // The guest is the second account, with a refresh token of its own; the copy's row counts below
  // include both.
  ASSERT_EQ(post(before->port(), "/auth/signInAnonymously", json::object()).status, 200);
  const std::string chat = "chats/trip";
  // Four documents in one commit: a chat, its two messages and an older chat. The updatedAt values
  // 2 and 1 give the ordered query below a definite order, "trip" before "older".
  const auto written = post(
      before->port(), "/documents/commit",
      {{"writes",
        json::array({write_op("set", chat, {{"userId", uid}, {"title", "Trip"}, {"updatedAt", 2}}),
                     write_op("set", chat + "/messages/m1", {{"text", "Where to?"}, {"n", 1}}),
                     write_op("set", chat + "/messages/m2", {{"text", "Lisbon"}, {"n", 2}}),
                     write_op("set", "chats/older", {{"userId", uid}, {"updatedAt", 1}})})}},
      id_token);
  ASSERT_EQ(written.status, 200) << written.body;
  // A later commit, so the documents carry different versions and times.
  ASSERT_EQ(post(before->port(), "/documents/commit",
                 {{"writes", json::array({write_op("update", chat + "/messages/m1",
                                                   {{"text", "Where to, then?"}})})}},
                 id_token)
                .status,
            200);
  // Covers a top-level document, a nested one, a whole subcollection, and a filtered query in
  // descending order.
  const std::vector<std::pair<std::string, json>> reads = {
      {"/documents/get", {{"path", chat}}},
      {"/documents/get", {{"path", chat + "/messages/m1"}}},
      {"/documents/query", {{"collection", chat + "/messages"}}},
      {"/documents/query",
       {{"collection", "chats"},
        {"where", {{{"field", "userId"}, {"op", "=="}, {"value", uid}}}},
        {"orderBy", {{{"field", "updatedAt"}, {"direction", "desc"}}}}}},
  };
  std::vector<json> served;
  for (const auto& [path, body] : reads) {
    const auto reply = post(before->port(), path, body, id_token);
    ASSERT_EQ(reply.status, 200) << reply.body;
    served.push_back(reply.json_body());
  }
  // This is the reply's top-level version, which follows the commit counter and not the chat's own
  // last write: the chat was written in the first commit, the later one only touched m1, and the
  // next commit after the move must still get exactly last_version + 1.
  const auto last_version = served.front()["version"].get<std::int64_t>();

  // While the service runs the copy is refused, before it reaches PostgreSQL.
  const auto url = database_url_for(schema.path());
  const auto busy = copy(sqlite.path(), url);
  EXPECT_EQ(busy.exit_code, 1) << busy.output;
  EXPECT_NE(busy.output.find("stop it first"), std::string::npos) << busy.output;

  // The service has to be down before the file is read, both because the copy refuses a running
  // one and because it could still change the bytes compared below.
  before->halt();
  const auto sqlite_file = sqlite.path() / "cloud.sqlite3";
  const auto untouched = glimmet::testing::read_file(sqlite_file);
  const auto moved = copy(sqlite.path(), url);
  ASSERT_EQ(moved.exit_code, 0) << moved.output;
  // Two accounts with one refresh token each, the four documents written above and one signing
  // key. Of the commit version only the label is checked here; its value is tested by the commit
  // made after the move.
  for (const auto* line : {"accounts: 2 rows", "documents: 4 rows", "refresh_tokens: 2 rows",
                           "signing_keys: 1 rows", "commit version "})
    EXPECT_NE(moved.output.find(line), std::string::npos) << line << "\n" << moved.output;
  EXPECT_EQ(glimmet::testing::read_file(sqlite_file), untouched) << "the SQLite side is only read";

  // The data directory is one the copy was never given, so what this service serves has to come
  // from PostgreSQL.
  ServerProcess after(
      {{"CLOUD_DATABASE_URL", url}, {"CLOUD_DATA_DIR", (schema.path() / "unused").string()}});
  // The token issued before the move opens the API and the documents.
  EXPECT_EQ(http_request(after.port(), "GET", "/api/account/role", "",
                         {{"Authorization", "Bearer " + id_token}})
                .status,
            200);
  // The token is still the one the SQLite service issued. Whole replies are compared, so a version
  // or time changed by the copy would fail here too.
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const auto reply = post(after.port(), reads[i].first, reads[i].second, id_token);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json_body(), served[i]) << reads[i].first << " " << reads[i].second;
  }
  // Signing in with the old password must lead to the same uid, not to a new account.
  const auto signed_in = post(after.port(), "/auth/signIn",
                              {{"email", "move@example.test"}, {"password", "pw-123456"}});
  ASSERT_EQ(signed_in.status, 200) << signed_in.body;
  EXPECT_EQ(signed_in.json_body()["user"]["uid"], uid);
  // Refresh tokens are stored rows, so this one works only if its row was moved.
  EXPECT_EQ(post(after.port(), "/auth/refresh", {{"refreshToken", refresh_token}}).status, 200);
  const auto next =
      post(after.port(), "/documents/commit",
           {{"writes", json::array({write_op("set", chat + "/messages/m3", {{"text", "Fine"}})})}},
           id_token);
  ASSERT_EQ(next.status, 200) << next.body;
  // The counter goes on from the copied value; had it restarted, new commits would reuse versions
  // that moved documents already carry.
  EXPECT_EQ(next.json_body()["version"], last_version + 1);

  // A second copy into the database now in use is refused and changes nothing.
  const auto held = holdings(url);
  const auto again = copy(sqlite.path(), url);
  EXPECT_EQ(again.exit_code, 1) << again.output;
  // The four copied documents and m3 make five. Signing in again added no account, so there are
  // still two.
  EXPECT_NE(again.output.find("already holds 2 accounts and 5 documents"), std::string::npos)
      << again.output;
  EXPECT_EQ(holdings(url), held);
}

// Lets the copy write accounts and documents and then fail on a later table, which shows that rows
// already written are rolled back with the rest.
TEST_F(CopyToPostgres, ACopyThatFailsHalfWayLeavesTheDatabaseEmpty) {
  {
    auto before = on_sqlite();
    const auto member = post(before->port(), "/auth/signUp",
                             {{"email", "half@example.test"}, {"password", "pw-123456"}});
    ASSERT_EQ(member.status, 200) << member.body;
    ASSERT_EQ(
        post(before->port(), "/documents/commit",
             {{"writes", json::array({write_op("set", "chats/c",
                                               {{"userId", member.json_body()["user"]["uid"]}})})}},
             member.json_body()["idToken"])
            .status,
        200);
    // The copy refuses the data of a running service, so without this it would fail before
    // reaching the trigger.
    before->halt();
  }
  // The database refuses a row of a table copied after the accounts and
  // documents.
  const auto url = database_url_for(schema.path());
  {
    // The tables are there once the storage is open: the trigger below is put on refresh_tokens
    // before any copy has run.
    auto storage = storage::open_storage({.database_url = url});
    storage::transact_now(*storage, storage::Access::write,
                          [](storage::Session& db) -> net::awaitable<void> {
                            // The function comes first because the trigger names it. Its exception
                            // makes PostgreSQL reject any insert into refresh_tokens, and the
                            // sign-up above left a row to insert there.
                            auto function = db.run(
                                "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'refused by the test'; END $$",
                                {});
                            co_await std::move(function);
                            auto trigger = db.run(
                                "CREATE TRIGGER refuse BEFORE INSERT ON refresh_tokens "
                                "FOR EACH ROW EXECUTE FUNCTION refuse()",
                                {});
                            co_await std::move(trigger);
                          });
  }
  // Taken after the trigger is in place and before the copy, as the state the failed copy must
  // leave behind.
  const auto held = holdings(url);
  const auto failed = copy(sqlite.path(), url);
  EXPECT_EQ(failed.exit_code, 1) << failed.output;
  EXPECT_NE(failed.output.find("refused by the test"), std::string::npos) << failed.output;
  // Without this check the test would also pass for a copy that failed before writing anything,
  // and would prove nothing about the rollback.
  EXPECT_NE(failed.output.find("documents: 1 rows"), std::string::npos)
      << "the documents were written before the failure\n"
      << failed.output;
  EXPECT_EQ(holdings(url), held);
  // held[2], the signing keys, is left out of the sum; for them only the comparison above applies,
  // that the copy changed nothing.
  EXPECT_EQ(held[0] + held[1] + held[3], 0) << "no account, no document, no commit";
}

}  // namespace
}  // namespace glimmet::cloud::testing
