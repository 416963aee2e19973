// No acknowledged write is lost when the process is killed: a real
// glimmet-cloud is written to from another thread, killed with SIGKILL in the
// middle of that, restarted on the same data, and every write it
// acknowledged is read back.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "cloud/tests/cloud_harness.hpp"
#include "cloud/tests/test_database.hpp"
#include "tests/support/services.hpp"

namespace glimmet::cloud::testing {
namespace {

using glimmet::testing::CloudProcess;
using glimmet::testing::Environment;

// Throws when no answer comes, through http_request. The writer thread below takes that as the end
// of the process.
Reply call(unsigned short port, const std::string& path, const json& body,
           const std::string& token = {}) {
  net::Headers headers;
  if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
  return http_request(port, "POST", "/cloud/v1" + path, body.dump(), headers);
}

TEST(CrashSafety, EveryAcknowledgedWriteSurvivesKill9) {
  // Declared before the process, so the folder is removed only after the process object is gone.
  TempFolder data;
  Environment settings;
  // The URL is made once and kept in settings, so the restarted process opens the same database.
  // Otherwise data.path() alone carries the data over.
  if (on_postgres()) settings["CLOUD_DATABASE_URL"] = database_url_for(data.path());
  auto process = std::make_unique<CloudProcess>(settings, data.path());
  const auto session = call(process->port(), "/auth/signUp",
                            {{"email", "crash@example.test"}, {"password", "secret1"}})
                           .json_body();
  const std::string token = session["idToken"];
  const std::string uid = session["user"]["uid"];

  // The mutex guards the list; the two atomics let the main thread wait without taking it.
  std::mutex mutex;
  std::vector<int> acknowledged;
  std::atomic<bool> enough{false};
  std::atomic<bool> stopped{false};
  std::thread writer([&] {
    for (int i = 0;; ++i) {
      try {
        // Each commit adds a new document and moves the member's "last" on to the same number.
        const json batch = {
            {"writes",
             {{{"op", "set"},
               {"path", "users/" + uid + "/pets/p" + std::to_string(i)},
               {"data", {{"i", i}, {"payload", std::string(512, 'x')}}}},
              {{"op", "merge"}, {"path", "users/" + uid}, {"data", {{"last", i}}}}}}};
        const auto reply = call(process->port(), "/documents/commit", batch, token);
        // A number is recorded only after its 200, so a commit cut off by the kill is not counted,
        // even if it was stored.
        if (reply.status != 200) break;
        std::lock_guard lock(mutex);
        acknowledged.push_back(i);
        if (acknowledged.size() >= 150) enough = true;
      } catch (const std::exception&) {
        break;  // the process is gone
      }
    }
    // Releases the waiting main thread when the writer ends before 150 writes; the size check
    // below then fails the test instead of leaving it hanging.
    stopped = true;
  });
  while (!enough && !stopped) std::this_thread::yield();
  process->kill();  // while the writer is still sending
  // The writer reads process on each pass, so it must end before the pointer is replaced below.
  writer.join();

  std::vector<int> written;
  {
    std::lock_guard lock(mutex);
    written = acknowledged;
  }
  ASSERT_GE(written.size(), 150u);
  process = std::make_unique<CloudProcess>(settings, data.path());
  for (const int i : written) {
    const auto reply = call(process->port(), "/documents/get",
                            {{"path", "users/" + uid + "/pets/p" + std::to_string(i)}}, token);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto doc = reply.json_body()["document"];
    ASSERT_EQ(doc["exists"], true) << "acknowledged write " << i << " was lost";
    EXPECT_EQ(doc["data"]["i"], i);
  }
  const auto account =
      call(process->port(), "/documents/get", {{"path", "users/" + uid}}, token).json_body();
  // Not equality: the last commit may have been stored without its answer arriving. With 160 as
  // the last acknowledged number, 161 is also correct.
  EXPECT_GE(account["document"]["data"]["last"].get<int>(), written.back());
}

}  // namespace
}  // namespace glimmet::cloud::testing
