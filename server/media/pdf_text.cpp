/*
 * Extracts a PDF's text in a separate helper process, so a crash there doesn't take the service
 * down. pdf_text() opens three pipes, spawns the helper with its memory and CPU limits as
 * arguments, then feeds the PDF in and collects text and errors in one poll loop until both
 * outputs close. The exit status decides which of the two is returned. Guard objects close the
 * pipes, kill and reap the child and restore the signal mask, so an early return from the loop
 * needs no clean-up of its own.
 */
#include "server/media/pdf_text.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "core/env.hpp"

extern char** environ;

namespace glimmet::server {
namespace {

using Outcome = core::Result<std::string, std::string>;
using Clock = std::chrono::steady_clock;

// Owns one descriptor, with -1 for none. A move leaves -1 behind, so the descriptor is closed
// once; reset() may be called again.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

struct Pipe {
  Fd read, write;
};

// O_CLOEXEC keeps these ends out of other programs the service may start at the same moment; the
// copies dup2 makes for the helper don't carry the flag.
std::optional<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

// The whole text must be a positive number in range: "30s", "-5", "0" and an overflowing value all
// give the fallback.
std::size_t number_env(const char* name, std::size_t fallback) {
  const auto text = core::env_or(name, "");
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size() && value > 0 ? value : fallback;
}

std::filesystem::path default_helper() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::path(".") : self.parent_path()) / "glimmet-pdf-text";
}

// Reaps the child whatever happens; kills it first if it is still running.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  // Killing comes before waiting, or waitpid() could block on a helper that never ends. After
  // wait() pid_ is -1, so no signal goes to a reused process id.
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }
  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

// Writing to a helper that already quit must fail with EPIPE, not raise
// SIGPIPE (which would end the service): blocked on this thread meanwhile.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
  }
  ~SigpipeBlock() {
    const timespec none{0, 0};
    // Takes any SIGPIPE still pending, which could otherwise be delivered as soon as the old mask
    // returns.
    while (sigtimedwait(&pipe_, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t pipe_, previous_;
};

}  // namespace

PdfLimits PdfLimits::from_env() {
  PdfLimits limits;
  limits.timeout = std::chrono::seconds(number_env("PDF_TIMEOUT_SECONDS", 30));
  limits.max_memory_mib = number_env("PDF_MAX_MEMORY_MB", 1024);
  limits.helper = core::env_or("PDF_TEXT_HELPER", "");
  return limits;
}

Outcome pdf_text(std::string_view pdf, const PdfLimits& limits) {
  auto in = make_pipe(), out = make_pipe(), err = make_pipe();
  if (!in || !out || !err) return core::Failure{std::string("cannot create pipes")};

  const auto helper = limits.helper.empty() ? default_helper() : limits.helper;
  const auto memory = std::to_string(limits.max_memory_mib);
  // Whole seconds, rounded up and at least 1: a timeout of 1500 ms gives 2.
  const auto cpu = std::to_string(
      std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(limits.timeout).count()));
  std::string program = helper.string();
  char* argv[] = {program.data(), const_cast<char*>(memory.c_str()), const_cast<char*>(cpu.c_str()),
                  nullptr};

  SigpipeBlock no_sigpipe;
  // The helper starts with no blocked signals and default handlers.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Actions run in the order they are added: the pipe ends must be copied to 0, 1 and 2 before
  // everything from 3 up is closed.
  posix_spawn_file_actions_adddup2(&actions, in->read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out->write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err->write.get(), STDERR_FILENO);
  // Sockets of the service stay with the service.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return core::Failure{"cannot start " + program + ": " + std::strerror(spawned)};
  Child child(pid);
  // The helper's ends must be closed here. If this process kept the write ends, the reads below
  // would never see the end of the output.
  in->read.reset();
  out->write.reset();
  err->write.reset();
  ::fcntl(in->write.get(), F_SETFL, O_NONBLOCK);

  std::string text, errors;
  std::string_view pending = pdf;
  const auto deadline = Clock::now() + limits.timeout;
  bool out_open = true, err_open = true;
  char chunk[1 << 16];
  // Unsent input doesn't keep the loop going, because the helper may quit before reading it all.
  while (out_open || err_open) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return core::Failure{std::string("reading the PDF took too long")};
    pollfd fds[3] = {{out_open ? out->read.get() : -1, POLLIN, 0},
                     {err_open ? err->read.get() : -1, POLLIN, 0},
                     {in->write.get() >= 0 ? in->write.get() : -1, POLLOUT, 0}};
    if (::poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR)
      return core::Failure{std::string("poll failed")};
    // Writing without blocking avoids a deadlock in which the helper waits for its output to be
    // read while this side waits for it to read. When nothing is left, closing the pipe tells the
    // helper that the input has ended; a helper that has gone (EPIPE) leads to the same close.
    if (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const auto n =
          ::write(in->write.get(), pending.data(), std::min<std::size_t>(pending.size(), 1 << 20));
      if (n > 0) pending.remove_prefix(static_cast<std::size_t>(n));
      if (n < 0 && errno != EAGAIN && errno != EINTR) pending = {};
      if (pending.empty()) in->write.reset();
    }
    for (int i = 0; i < 2; ++i) {
      // POLLHUP counts too, since the end of output shows up as a read of 0 bytes.
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const auto n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        auto& sink = i == 0 ? text : errors;
        sink.append(chunk, static_cast<std::size_t>(n));
        if (text.size() > limits.max_text_bytes)
          return core::Failure{std::string("the PDF's text is too large")};
        // Reading goes on past the cap, so a talkative helper can't stall on a full error pipe.
        if (errors.size() > 4096) errors.resize(4096);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        (i == 0 ? out_open : err_open) = false;
      }
    }
  }
  const int status = child.wait();
  if (WIFSIGNALED(status))
    return core::Failure{"reading the PDF was stopped (signal " + std::to_string(WTERMSIG(status)) +
                         ", out of memory or time)"};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return core::Failure{errors.empty() ? std::string("the PDF could not be read") : errors};
  return text;
}

}  // namespace glimmet::server
