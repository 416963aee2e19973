#pragma once
// Our own programs and the loopback fakes as child processes, each on a port
// of its choosing with its data in a temporary folder: what a test of the
// desktop host or of a whole program runs against.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace glimmet::testing {

// A program of this build (bin/<name>).
std::filesystem::path program_path(const std::string& name);

// One of our services as a child process, listening on the loopback port it
// chose and announced; its data and logs in a folder of its own.
class ServiceProcess {
 public:
  unsigned short port() const { return port_; }
  // e.g. "http://127.0.0.1:43121"
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string output() const { return process_->output(); }
  // SIGKILL, as a crash would end it.
  void kill() { process_->stop(SIGKILL); }

 protected:
  explicit ServiceProcess(const std::string& folder_prefix) : folder_(folder_prefix) {}
  // Starts `program` and waits for the port in group 1 of `announced`.
  void start(const std::string& program, ChildProcess::Options options,
             const std::regex& announced);

  TempFolder folder_;
  std::optional<ChildProcess> process_;

 private:
  unsigned short port_ = 0;
};

// glimmet-cloud; `settings` come on top of this process's environment. Its
// data is in `data_dir`, or in the process's own folder when that is empty.
// Killed (SIGKILL) when the object goes, unless killed before.
class CloudProcess : public ServiceProcess {
 public:
  explicit CloudProcess(const Environment& settings = {},
                        const std::filesystem::path& data_dir = {});
};

// glimmet-server with the account and document service under /cloud; only
// PATH of this process's environment is passed on, then `settings`
// (SERVICE_ENV, STATIC_DIR, ...). Stopped with SIGTERM.
class ServerProcess : public ServiceProcess {
 public:
  explicit ServerProcess(const Environment& settings = {});
  // An outage: stops it (SIGTERM); its accounts and documents stay.
  void halt();
  // Starts it again after `halt`, on the same port with the same settings and data.
  void again();

 private:
  Environment environment_;
};

// glimmet-fakes with `arguments` (e.g. {"chat-user", "--providers"}), ready
// once it has printed its control address; the NAME=value settings it prints
// point a program at the fakes.
class FakesProcess {
 public:
  explicit FakesProcess(const std::vector<std::string>& arguments);

  std::map<std::string, std::string> settings() const;
  std::string output() const { return process_->output(); }

 private:
  TempFolder folder_{"glimmet-fakes"};
  std::optional<ChildProcess> process_;
};

}  // namespace glimmet::testing
