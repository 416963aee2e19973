// No acknowledged write is lost when the process is killed: a real
// glimmet-cloud is written to from another thread, killed with SIGKILL in the
// middle of that, restarted on the same data, and every write it
// acknowledged is read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "cloud/tests/cloud_harness.hpp"

extern char** environ;

namespace glimmet::cloud::testing {
namespace {

// glimmet-cloud as a child process on a port of its choosing; killed with
// SIGKILL when the object goes, if it still runs.
class CloudProcess {
 public:
  // Returns only once the child has announced its port, so a caller can connect straight away. A
  // child that ends without an address makes it throw with the text collected so far.
  explicit CloudProcess(const std::filesystem::path& data_dir) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"CLOUD_DATA_DIR", data_dir.string()},
          {"CLOUD_PORT", "0"},
          {"HOST", "127.0.0.1"},
          {"SERVER_THREADS", "2"},
          {"LOG_DIR", (data_dir / "logs").string()}})
      env_text.push_back(name + "=" + value);
    // The pointers are taken only after env_text is complete, because a growing vector moves its
    // strings and would leave earlier pointers dangling. The list must end with a null pointer.
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end. The parent closes its own write
    // end after the spawn; otherwise read would never report end of file once the child is dead,
    // and the loops below would hang.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = GLIMMET_CLOUD_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) throw std::runtime_error("cannot start " + program);

    // The program announces its address on its first line.
    std::string text;
    char buffer[256];
    // One read may return only part of the line, so the text is gathered until a newline appears.
    // End of file or an error leaves the loop and falls through to the address check.
    while (text.find('\n') == std::string::npos) {
      const auto n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    const auto at = text.find("localhost:");
    if (at == std::string::npos) {
      ::close(out[0]);
      throw std::runtime_error("no address in: " + text);
    }
    // "localhost:" is 10 characters long, and stoi stops at the first character that is not a
    // digit, so "localhost:41234/" gives 41234.
    port_ = static_cast<unsigned short>(std::stoi(text.substr(at + 10)));
    // Keep reading what it logs: a closed pipe would end it with SIGPIPE.
    drain_ = std::thread([fd = out[0]] {
      // The thread owns the read end from here on and closes it when the child's output ends.
      char sink[4096];
      while (::read(fd, sink, sizeof sink) > 0) {
      }
      ::close(fd);
    });
  }
  ~CloudProcess() { kill(); }

  unsigned short port() const { return port_; }
  // Can be called repeatedly: pid_ becomes -1 after the first time, so the destructor does nothing
  // after an explicit kill. The join comes last because the drain thread ends only when the
  // child's end of the pipe is gone.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // Waiting reaps the child and guarantees that it has ended before a new process opens the same
    // data directory.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    if (drain_.joinable()) drain_.join();
  }

 private:
  pid_t pid_ = -1;
  unsigned short port_ = 0;
  std::thread drain_;
};

Reply call(unsigned short port, const std::string& path, const json& body,
           const std::string& token = {}) {
  net::Headers headers;
  if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
  return http_request(port, "POST", "/cloud/v1" + path, body.dump(), headers);
}

TEST(CrashSafety, EveryAcknowledgedWriteSurvivesKill9) {
  // Declared before process, so the directory outlives the program that writes into it.
  TempDir data;
  auto process = std::make_unique<CloudProcess>(data.path());
  const auto session = call(process->port(), "/auth/signUp",
                            {{"email", "crash@example.test"}, {"password", "secret1"}})
                           .json_body();
  const std::string token = session["idToken"];
  const std::string uid = session["user"]["uid"];

  // Guards acknowledged, which the writer fills. The two flags are atomic because the main thread
  // polls them without the lock.
  std::mutex mutex;
  std::vector<int> acknowledged;
  std::atomic<bool> enough{false};
  std::atomic<bool> stopped{false};
  std::thread writer([&] {
    // The loop has no upper bound on purpose: only a failed request ends it, so the kill lands
    // while writes are still being sent.
    for (int i = 0;; ++i) {
      try {
        // Each batch creates a new pet and moves the counter "last" on the user document, so both
        // separate documents and one that is overwritten again and again are checked after the
        // restart.
        const json batch = {
            {"writes",
             {{{"op", "set"},
               {"path", "users/" + uid + "/pets/p" + std::to_string(i)},
               {"data", {{"i", i}, {"payload", std::string(512, 'x')}}}},
              {{"op", "merge"}, {"path", "users/" + uid}, {"data", {{"last", i}}}}}}};
        const auto reply = call(process->port(), "/documents/commit", batch, token);
        // An index is recorded only after its 200 has arrived. A batch that was stored but whose
        // reply got lost is not in the list, and the test demands nothing of it.
        if (reply.status != 200) break;
        std::lock_guard lock(mutex);
        acknowledged.push_back(i);
        if (acknowledged.size() >= 150) enough = true;
      } catch (const std::exception&) {
        break;  // the process is gone
      }
    }
    // Releases the main thread if the writer gives up early. The size check below then fails the
    // test instead of letting it wait forever.
    stopped = true;
  });
  while (!enough && !stopped) std::this_thread::yield();
  // The writer calls process->port(), so the object is only killed here and is replaced after the
  // join.
  process->kill();  // while the writer is still sending
  writer.join();

  std::vector<int> written;
  {
    std::lock_guard lock(mutex);
    written = acknowledged;
  }
  ASSERT_GE(written.size(), 150u);
  // The same directory and the token from before the kill are used again, so the restarted service
  // must accept that session as well as find the data.
  process = std::make_unique<CloudProcess>(data.path());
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
  // Not an equality, because the last batch may have been stored without its reply getting
  // through: with 160 acknowledged last, a stored 161 is also correct.
  EXPECT_GE(account["document"]["data"]["last"].get<int>(), written.back());
}

}  // namespace
}  // namespace glimmet::cloud::testing
