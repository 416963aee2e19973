/*
 * Runs the service programs a desktop window test talks to and finds out where they listen. A
 * child writes both output streams to a log file, which is then polled for a ready line and read
 * for NAME=value settings. ChatServices needs its order: the server's environment is built from
 * what the fakes print, so the fakes must be ready first. Members are destroyed in reverse, so the
 * server stops first, then the fakes, and the scratch folder goes last.
 */
#include "platform/gtk/tests/chat_services.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace glimmet::platform::gtk::testing {

namespace {

// A program that never reports itself ready fails the run instead of hanging it.
constexpr auto kStartBound = std::chrono::seconds(30);

// The settings the API service takes from the provider fakes' output.
constexpr std::array kProviderSettings = {
    "GEMINI_BASE_URL",   "GEMINI_API_KEY",   "OPENAI_BASE_URL",    "Open_Ai_Key",
    "DEEPSEEK_BASE_URL", "Deepseek_API_Key", "ANTHROPIC_BASE_URL", "Claude_API_Key",
    "GROQ_BASE_URL",     "GROQ_API_KEY",     "XAI_BASE_URL",       "XAI_API_KEY",
};

// A missing file gives an empty string, so a poll before the first output simply finds no match.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// NAME=value lines of a program's output.
std::map<std::string, std::string> settings_in(const std::string& output) {
  // The name cannot contain "=", so "A_KEY=x=y" gives A_KEY the value "x=y". Other lines are
  // skipped, and a repeated name keeps its last value.
  static const std::regex line("^([A-Za-z_]+)=(.*)$");
  std::map<std::string, std::string> settings;
  std::istringstream lines(output);
  for (std::string each; std::getline(lines, each);) {
    std::smatch match;
    if (std::regex_match(each, match, line)) settings[match[1]] = match[2];
  }
  return settings;
}

}  // namespace

ScratchDir::ScratchDir() {
  // mkdtemp() rewrites the six X's in place, so the pattern is a mutable string that holds the
  // real path afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "glimmet-desktop-chat-XXXXXX");
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment,
                           const std::filesystem::path& folder, std::filesystem::path log)
    : log_(std::move(log)) {
  std::vector<std::string> argv_text{program};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_text;
  for (const auto& [name, value] : environment) env_text.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (auto& each : argv_text) argv.push_back(each.data());
  for (auto& each : env_text) envp.push_back(each.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order added: stderr is copied from stdout once the log is open, and a
  // relative log path is resolved before the change of folder.
  posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess() {
  // wait_for() sets pid_ to -1 once it has reaped the program; kill(-1) would signal every process
  // this user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::smatch ChildProcess::wait_for(const std::regex& ready) {
  auto deadline = std::chrono::steady_clock::now() + kStartBound;
  while (std::chrono::steady_clock::now() < deadline) {
    output_ = read_file(log_);
    std::smatch match;
    // The match points into output_, so it holds only until the next wait_for() on this object or
    // the object's end.
    if (std::regex_search(output_, match, ready)) return match;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("the program ended before it was ready: " + read_file(log_));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("the program did not start: " + output());
}

std::string ChildProcess::output() const { return read_file(log_); }

ChatServices::ChatServices() {
  const auto& work = work_.path();
  std::map<std::string, std::string> inherited;
  for (char** each = environ; *each; ++each) {
    std::string entry = *each;
    auto equals = entry.find('=');
    if (equals != std::string::npos) inherited[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  fakes_.emplace(GLIMMET_FAKES_PROGRAM, std::vector<std::string>{"chat-user", "--providers"},
                 inherited, work, work / "fakes.log");
  // The newline in the pattern waits for the complete line. The settings are read straight after,
  // so they must be printed before it.
  fakes_->wait_for(std::regex("FAKES_CONTROL_URL=.*\n"));
  auto settings = settings_in(fakes_->output());

  const char* path = std::getenv("PATH");
  // Unlike the fakes, the server does not inherit the parent's environment, so a provider key set
  // in the developer's shell does not reach it.
  std::map<std::string, std::string> environment{
      {"PATH", path ? path : ""},
      {"HOST", "127.0.0.1"},
      {"PORT", "0"},
      {"SERVICE_ENV", "production"},
      {"STATIC_DIR", GLIMMET_STATIC_DIR},
      {"LOG_DIR", (work / "logs").string()},
      {"CLOUD_DATA_DIR", (work / "cloud").string()},
  };
  for (const char* name : kProviderSettings) environment[name] = settings[name];
  server_.emplace(GLIMMET_SERVER_PROGRAM, std::vector<std::string>{}, environment, work,
                  work / "server.log");
  auto port = server_->wait_for(std::regex("Server running on http://localhost:(\\d+)"));
  origin_ = "http://127.0.0.1:" + port[1].str();
}

}  // namespace glimmet::platform::gtk::testing
