/*
 * Spawns the server with the parent's environment plus settings of its own, then polls its log
 * until the first line is complete and takes the port from it. A constructed object therefore has
 * a usable base_url(). The destructor kills and reaps the child first, and the temporary folder
 * member goes after that.
 */
#pragma once
// glimmet-cloud as a child process on a port of its choosing, with its data
// in a temporary folder; killed when the object goes.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "minisign_tool.hpp"

extern char** environ;

namespace glimmet::testing {

class CloudProcess {
 public:
  using Settings = std::vector<std::pair<std::string, std::string>>;

  explicit CloudProcess(const Settings& settings) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    // Port 0 lets the system pick a free port, so several servers can run side by side; the real
    // number is read back from the log.
    Settings all = {{"CLOUD_DATA_DIR", data_.path().string()},
                    {"CLOUD_PORT", "0"},
                    {"HOST", "127.0.0.1"},
                    {"SERVER_THREADS", "2"},
                    {"LOG_DIR", (data_.path() / "logs").string()}};
    all.insert(all.end(), settings.begin(), settings.end());
    for (const auto& [name, value] : all) env_text.push_back(name + "=" + value);
    // These pointers refer into env_text, so they are taken only once it has stopped growing; a
    // later push_back could move the strings.
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);

    // Its log goes to a file: a pipe nobody reads any more would end it.
    const auto log = (data_.path() / "stdout.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, data_.path().c_str());
    std::string program = GLIMMET_CLOUD_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + program);

    // The program announces its address on its first line.
    std::string text;
    // Waits up to about ten seconds (200 times 50 ms) for a whole line, since a half-written
    // "localhost:401" would give a wrong port.
    for (int tries = 0; tries < 200 && text.find('\n') == std::string::npos; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      text = read_file(log);
    }
    const auto at = text.find("localhost:");
    if (at == std::string::npos) throw std::runtime_error("no address in: " + text);
    // 10 is the length of "localhost:". stoi stops at the first character that is not a digit, so
    // "localhost:40123/" gives 40123.
    port_ = static_cast<unsigned short>(std::stoi(text.substr(at + 10)));
  }
  // SIGKILL cannot be caught, so the wait needs no time limit, and reaping the child leaves no
  // zombie behind.
  ~CloudProcess() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  // Two copies would both kill and reap the same process.
  CloudProcess(const CloudProcess&) = delete;
  CloudProcess& operator=(const CloudProcess&) = delete;

  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  TempFolder data_;
  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

}  // namespace glimmet::testing
