// Two glimmet-server processes on one PostgreSQL database, as behind a load
// balancer: what one instance commits reaches live queries on the other, a
// token one issues opens the other's API, a killed instance loses no write it
// acknowledged, and while the database restarts the instances answer
// "unavailable", never a wrong answer, and reconnect afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "cloud/tests/cloud_harness.hpp"
#include "cloud/tests/test_database.hpp"
#include "tests/support/files.hpp"
#include "tests/support/services.hpp"

namespace glimmet::cloud::testing {
namespace {

using glimmet::testing::ServerProcess;

// Acknowledged writes as clients report them; a test waits for their number.
class Acknowledged {
 public:
  // Called from the client threads, only after a write was answered with 200. It wakes every
  // waiter, and each checks its own count again.
  void add(int i) {
    std::lock_guard lock(mutex_);
    written_.push_back(i);
    grew_.notify_all();
  }
  // Blocks until at least count writes are in, with no time limit. The number returned can be
  // higher, as the clients go on writing.
  std::size_t wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    grew_.wait(lock, [&] { return written_.size() >= count; });
    return written_.size();
  }
  // Returns a copy, so the caller can loop over it without the lock while clients still add to the
  // list.
  std::vector<int> all() const {
    std::lock_guard lock(mutex_);
    return written_;
  }

 private:
  // Mutable so that all(), which is const, can lock it.
  mutable std::mutex mutex_;
  std::condition_variable grew_;
  std::vector<int> written_;
};

// An empty token sends no Authorization header, as sign-up, sign-in and refresh need none.
Reply call(unsigned short port, const std::string& path, const json& body,
           const std::string& token = {}) {
  net::Headers headers;
  if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
  return http_request(port, "POST", "/cloud/v1" + path, body.dump(), headers);
}

// Asks for one target, "t". A null since means the caller has seen no version yet. With a version,
// the server may hold the request for up to wait_ms until something newer exists.
json poll(unsigned short port, const std::string& token, const json& target, const json& since,
          int wait_ms) {
  const json body = {
      {"targets", json::array({{{"id", "t"}, {"target", target}, {"since", since}}})},
      {"waitMs", wait_ms}};
  const auto reply = call(port, "/listen", body, token);
  EXPECT_EQ(reply.status, 200) << reply.body;
  return reply.json_body();
}

struct Member {
  std::string uid, id_token, refresh_token;
};

// Every member gets the same password, which the sign-in test later relies on for its one correct
// attempt.
Member sign_up(unsigned short port, const std::string& email) {
  const auto reply = call(port, "/auth/signUp", {{"email", email}, {"password", "secret-pass"}});
  EXPECT_EQ(reply.status, 200) << reply.body;
  const auto body = reply.json_body();
  return {body["user"]["uid"], body["idToken"], body["refreshToken"]};
}

// Two instances on one database (a schema of the run's cluster, or `url`).
class TwoInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so without PostgreSQL no server
    // process is started.
    if (!on_postgres()) GTEST_SKIP() << "instances share a PostgreSQL database";
  }
  // The url alone decides what an instance shares: two calls with the same one give two processes
  // on one database.
  static std::unique_ptr<ServerProcess> instance(const std::string& url) {
    return std::make_unique<ServerProcess>(
        glimmet::testing::Environment{{"CLOUD_DATABASE_URL", url}, {"SERVER_THREADS", "2"}});
  }
  TempFolder data;
};

TEST_F(TwoInstances, AWriteThroughOneReachesALiveQueryOnTheOther) {
  const auto url = database_url_for(data.path());
  auto a = instance(url);
  auto b = instance(url);
  const auto member = sign_up(a->port(), "live@example.test");
  const json target = {{"document", "users/" + member.uid}};
  // A poll that does not wait fetches the current version from b, although the account was made on
  // a. The live query then starts from that version.
  const auto first = poll(b->port(), member.id_token, target, nullptr, 0);
  const auto seen = first["results"][0]["version"];

  // Runs on a thread of its own, as the call blocks until the change arrives. It does not matter
  // whether the write lands before or after this poll reaches b: both times it is newer than seen.
  auto waiting = std::async(std::launch::async,
                            [&] { return poll(b->port(), member.id_token, target, seen, 30'000); });
  const auto written = call(
      a->port(), "/documents/commit",
      {{"writes",
        json::array({{{"op", "set"}, {"path", "users/" + member.uid}, {"data", {{"n", 1}}}}})}},
      member.id_token);
  ASSERT_EQ(written.status, 200) << written.body;
  const auto change = waiting.get();
  ASSERT_EQ(change["results"].size(), 1u) << change.dump();
  EXPECT_EQ(change["results"][0]["document"]["data"]["n"], 1);
  // The version b reports is the one a gave the writer, so versions mean the same on both
  // instances.
  EXPECT_EQ(change["results"][0]["version"], written.json_body()["version"]);
}

TEST_F(TwoInstances, OnesTokensAndCountersHoldOnTheOther) {
  const auto url = database_url_for(data.path());
  auto a = instance(url);
  auto b = instance(url);
  const auto member = sign_up(a->port(), "tokens@example.test");
  // The API guard of the other instance accepts the identity token.
  const auto role = http_request(b->port(), "GET", "/api/account/role", "",
                                 {{"Authorization", "Bearer " + member.id_token}});
  EXPECT_EQ(role.status, 200) << role.body;
  // Its refresh token and its documents work there too.
  const auto refreshed = call(b->port(), "/auth/refresh", {{"refreshToken", member.refresh_token}});
  ASSERT_EQ(refreshed.status, 200) << refreshed.body;
  EXPECT_EQ(call(b->port(), "/documents/get", {{"path", "users/" + member.uid}},
                 refreshed.json_body()["idToken"])
                .status,
            200);
  // Failed sign-ins are counted across instances: five on one lock the other.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(call(i % 2 ? a->port() : b->port(), "/auth/signIn",
                   {{"email", "tokens@example.test"}, {"password", "wrong-pass"}})
                  .error_code(),
              "auth/invalid-credential");
  // The password is right this time, and a has seen just two failures of its own, yet it must
  // refuse.
  EXPECT_EQ(call(a->port(), "/auth/signIn",
                 {{"email", "tokens@example.test"}, {"password", "secret-pass"}})
                .error_code(),
            "auth/too-many-requests");
}

TEST_F(TwoInstances, KillingOneLosesNoAcknowledgedWrite) {
  const auto url = database_url_for(data.path());
  auto a = instance(url);
  auto b = instance(url);
  const auto member = sign_up(b->port(), "crash@example.test");
  Acknowledged acknowledged;
  std::atomic<bool> killed{false};
  // Two clients, one per instance, writing until the first is gone.
  auto writer = [&](unsigned short port, int first) {
    for (int i = first;; i += 2) {
      try {
        const auto reply =
            call(port, "/documents/commit",
                 {{"writes",
                   json::array({{{"op", "set"},
                                 {"path", "users/" + member.uid + "/pets/p" + std::to_string(i)},
                                 {"data", {{"i", i}}}}})}},
                 member.id_token);
        if (reply.status != 200) return;
        // Noted only after a 200. A write cut off by the kill may or may not be stored, so it is
        // left out of the check.
        acknowledged.add(i);
      } catch (const std::exception&) {
        return;  // the instance is gone
      }
      // Ends b's client, whose instance never fails. Its last write is already noted at this
      // point.
      if (killed) return;
    }
  };
  std::thread to_a(writer, a->port(), 0);
  std::thread to_b(writer, b->port(), 1);
  acknowledged.wait_for(100);
  a->kill();  // while its client is still writing
  // Set after the kill: the other way round, a's client could stop by itself first, and the kill
  // would hit no write in progress.
  killed = true;
  to_a.join();
  to_b.join();
  // Both clients are joined, so the list is final. Each number is read through b, as a is gone.
  for (const int i : acknowledged.all()) {
    const auto reply =
        call(b->port(), "/documents/get",
             {{"path", "users/" + member.uid + "/pets/p" + std::to_string(i)}}, member.id_token);
    ASSERT_EQ(reply.status, 200) << reply.body;
    ASSERT_EQ(reply.json_body()["document"]["exists"], true) << "acknowledged write " << i;
  }
}

// A cluster of this test's own: it is restarted under load.
class OwnCluster {
 public:
  // The folder is a member, so it exists before the constructor's body starts the cluster and is
  // removed only after the destructor's body has stopped it.
  OwnCluster() { script("start"); }
  ~OwnCluster() { script("stop"); }
  std::string url() const {
    const auto text = glimmet::testing::read_file(folder_.path() / "url");
    // Takes the first line. If there is no line break, find gives npos and the whole text is used.
    return text.substr(0, text.find('\n'));
  }
  void restart() { script("restart"); }
  // What the server has logged so far (its errors are written before the
  // client hears of them).
  std::string server_log() const {
    // The file "home" holds the path of another folder, and the log lies in there.
    const auto text = glimmet::testing::read_file(folder_.path() / "home");
    return glimmet::testing::read_file(std::filesystem::path(text.substr(0, text.find('\n'))) /
                                       "server.log");
  }

 private:
  void script(const std::string& command) const {
    // The quotes keep a folder path with spaces together as one argument for the shell.
    const auto line = std::string(GLIMMET_SOURCE_DIR) + "/tests/support/postgres-cluster " +
                      command + " '" + folder_.path().string() + "'";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
  }
  TempFolder folder_{"glimmet-own-cluster"};
};

TEST_F(TwoInstances, CommitsOnBothAtOnceAreNumberedOneAfterAnotherWithoutDeadlocks) {
  OwnCluster cluster;  // its log holds this test's deadlocks only
  auto a = instance(cluster.url());
  auto b = instance(cluster.url());
  const auto member = sign_up(a->port(), "together@example.test");
  constexpr int kClients = 8, kCommits = 40;
  std::mutex mutex;
  std::vector<std::int64_t> versions;
  std::vector<std::string> failed;
  std::vector<std::thread> clients;
  // Odd clients write through a and even ones through b, four on each, for 320 commits in all. The
  // client number is captured by value because the loop changes c while the threads run.
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      const auto port = c % 2 ? a->port() : b->port();
      for (int i = 0; i < kCommits; ++i) {
        const auto path =
            "users/" + member.uid + "/pets/c" + std::to_string(c) + "-" + std::to_string(i);
        const auto reply =
            call(port, "/documents/commit",
                 {{"writes", json::array({{{"op", "set"}, {"path", path}, {"data", {{"i", i}}}}})}},
                 member.id_token);
        // Locked only after the answer is in. Holding it during the call would make the commits
        // take turns, and nothing would overlap.
        std::lock_guard lock(mutex);
        if (reply.status == 200)
          versions.push_back(reply.json_body()["version"].get<std::int64_t>());
        else
          failed.push_back(reply.body);
      }
    });
  for (auto& client : clients) client.join();
  EXPECT_EQ(failed, std::vector<std::string>{});
  // Sorting puts equal versions side by side, where adjacent_find sees them. Gaps between versions
  // are allowed.
  std::sort(versions.begin(), versions.end());
  EXPECT_EQ(std::adjacent_find(versions.begin(), versions.end()), versions.end())
      << "two commits were given one version";
  // The log is searched as well, so that a deadlock fails the test even if every client was
  // answered with 200.
  EXPECT_EQ(cluster.server_log().find("deadlock detected"), std::string::npos)
      << cluster.server_log();
}

TEST_F(TwoInstances, ADatabaseRestartAnswersUnavailableThenServesAgain) {
  OwnCluster cluster;
  // Declared after the cluster and so destroyed before it: the server goes first, then its
  // database.
  auto a = instance(cluster.url());
  const auto member = sign_up(a->port(), "restart@example.test");
  std::atomic<bool> done{false};
  Acknowledged acknowledged;
  std::mutex mutex;
  std::vector<std::string> wrong;
  int unavailable = 0;
  std::thread client([&] {
    for (int i = 0; !done; ++i) {
      const auto path = "users/" + member.uid + "/pets/p" + std::to_string(i);
      const auto written =
          call(a->port(), "/documents/commit",
               {{"writes", json::array({{{"op", "set"}, {"path", path}, {"data", {{"i", i}}}}})}},
               member.id_token);
      // Reads back at once the document just written, a new path each round, so a wrong value
      // cannot be left over from an earlier round.
      const auto read = call(a->port(), "/documents/get", {{"path", path}}, member.id_token);
      {
        std::lock_guard lock(mutex);
        for (const auto* reply : {&written, &read}) {
          if (reply->status == 200) continue;
          // While the database is down this is the one error allowed. Any other body is kept, so a
          // failure shows what was answered.
          if (reply->error_code() == "unavailable")
            ++unavailable;
          else
            wrong.push_back(reply->body);
        }
        // A read that answers shows the write: never a stale or empty copy.
        if (written.status == 200 && read.status == 200 &&
            read.json_body()["document"]["data"]["i"] != i)
          wrong.push_back(read.body);
      }
      if (written.status == 200) acknowledged.add(i);
    }
  });
  acknowledged.wait_for(30);
  cluster.restart();
  // The instance reconnects by itself: writes are acknowledged again.
  acknowledged.wait_for(acknowledged.all().size() + 30);
  done = true;
  client.join();
  EXPECT_EQ(wrong, std::vector<std::string>{});
  // Recorded but not checked: how many requests fall into the restart depends on timing, and it
  // may be none.
  RecordProperty("unavailable_answers", unavailable);
  for (const int i : acknowledged.all()) {
    const auto reply =
        call(a->port(), "/documents/get",
             {{"path", "users/" + member.uid + "/pets/p" + std::to_string(i)}}, member.id_token);
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.json_body()["document"]["data"]["i"], i);
  }
}

}  // namespace
}  // namespace glimmet::cloud::testing
