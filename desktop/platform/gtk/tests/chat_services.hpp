#pragma once
// The real services behind a chat in the desktop window: the provider fakes
// and the API service with the account and document service under /cloud,
// each a child process in a scratch folder of its own.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace glimmet::platform::gtk::testing {

// A scratch folder, removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A program writing its output to `log`; stopped (SIGTERM) and reaped when
// the object goes.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment,
               const std::filesystem::path& folder, std::filesystem::path log);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The first match of `ready` in the output, waiting until it appears; an
  // exception when the program ends or stays silent too long.
  std::smatch wait_for(const std::regex& ready);
  std::string output() const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path log_;
  std::string output_;
};

class ChatServices {
 public:
  ChatServices();
  // The API service's origin, e.g. "http://127.0.0.1:43121".
  const std::string& origin() const { return origin_; }
  std::string server_output() const { return server_->output(); }

 private:
  ScratchDir work_;
  std::optional<ChildProcess> fakes_;
  std::optional<ChildProcess> server_;
  std::string origin_;
};

}  // namespace glimmet::platform::gtk::testing
