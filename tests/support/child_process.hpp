#pragma once
// A program run as a child process for a test. Its standard output and error
// go to one pipe that a thread drains into memory, so a chatty program never
// blocks on a full pipe and never dies of a closed one; a test waits for a
// line of that output (the address it announces) instead of sleeping.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/environment.hpp"

namespace glimmet::testing {

class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> arguments;
    Environment environment;       // the child's whole environment
    std::filesystem::path folder;  // its working folder; empty: this process's
    int stop_signal = SIGTERM;     // sent when the object goes
  };

  ChildProcess(const std::filesystem::path& program, Options options);
  // Stops the child (Options::stop_signal) and waits for it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The groups of the first match of `pattern` in the output ([0] the whole
  // match), once it appears; an exception when the program ends first or
  // `bound` passes without it.
  std::vector<std::string> wait_for(const std::regex& pattern,
                                    std::chrono::seconds bound = std::chrono::seconds(30));
  std::string output() const;
  // Sends `signal` and waits for the child to end (SIGKILL: a crash).
  void stop(int signal);
  // Waits for the child to end by itself; its exit code (128 + the signal
  // that ended it).
  int wait_exit();
  bool running() const { return pid_ > 0; }

 private:
  void drain(int fd);

  std::string program_;
  int stop_signal_;
  pid_t pid_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;
  bool closed_ = false;  // the pipe's far end closed: the program ended
  std::thread drainer_;
};

}  // namespace glimmet::testing
