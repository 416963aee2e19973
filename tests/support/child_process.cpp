/*
 * Starts a program with posix_spawn and collects its output through a pipe. A drainer thread
 * appends to the shared output under the mutex and signals each change, which wait_for() sleeps
 * on. Ending the child, by stop() or wait_exit(), reaps it first and then joins the drainer, so
 * output() is complete afterwards.
 */
#include "tests/support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace glimmet::testing {

ChildProcess::ChildProcess(const std::filesystem::path& program, Options options)
    : program_(program.string()), stop_signal_(options.stop_signal) {
  std::vector<std::string> argv_text{program_};
  argv_text.insert(argv_text.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> env_text;
  for (const auto& [name, value] : options.environment) env_text.push_back(name + "=" + value);
  // These pointers refer into the strings above, so both text vectors must be complete before the
  // pointers are taken.
  std::vector<char*> argv, envp;
  for (auto& each : argv_text) argv.push_back(each.data());
  for (auto& each : env_text) envp.push_back(each.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  int pipe_ends[2];
  // Close-on-exec keeps the pipe's own descriptors out of spawned programs; the copies made by
  // dup2 as standard output and error stay open. A stray write end would hold back the end of file
  // that drain() waits for.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for " + program_);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
  if (!options.folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
  const int failed =
      posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  if (failed != 0) {
    ::close(pipe_ends[0]);
    pid_ = -1;
    throw std::runtime_error("cannot start " + program_);
  }
  // Started last, because a throw from the constructor with a joinable thread would terminate the
  // process.
  drainer_ = std::thread([this, fd = pipe_ends[0]] { drain(fd); });
}

ChildProcess::~ChildProcess() { stop(stop_signal_); }

void ChildProcess::drain(int fd) {
  char chunk[4096];
  for (;;) {
    // Reads without the lock, so output() and wait_for() aren't held up while the child is silent.
    const auto n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    std::lock_guard lock(mutex_);
    if (n <= 0) {
      closed_ = true;
      changed_.notify_all();
      break;
    }
    output_.append(chunk, static_cast<std::size_t>(n));
    changed_.notify_all();
  }
  ::close(fd);
}

std::vector<std::string> ChildProcess::wait_for(const std::regex& pattern,
                                                std::chrono::seconds bound) {
  std::unique_lock lock(mutex_);
  std::smatch match;
  const bool seen = changed_.wait_for(
      lock, bound, [&] { return std::regex_search(output_, match, pattern) || closed_; });
  // The match holds iterators into output_, so its groups are copied out while the lock still
  // keeps the drainer from appending.
  if (seen && !match.empty()) return {match.begin(), match.end()};
  throw std::runtime_error(
      program_ + (closed_ ? " ended before it was ready:\n" : " did not get ready in time:\n") +
      output_);
}

std::string ChildProcess::output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

void ChildProcess::stop(int signal) {
  if (pid_ > 0) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marks the child as reaped, so a later stop(), including the destructor's, signals no process
    // that has since received the same id.
    pid_ = -1;
  }
  if (drainer_.joinable()) drainer_.join();
}

int ChildProcess::wait_exit() {
  int status = 0;
  if (pid_ > 0) {
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  if (drainer_.joinable()) drainer_.join();
  // A child ended by SIGKILL (9) gives 137; one that exits with 3 gives 3.
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace glimmet::testing
