/*
 * Launches programs as child processes and learns from their output how to reach them. Services go
 * through start(), which spawns the child and waits until the output matches a pattern whose first
 * group is the port. The fakes bypass start(): they wait for their control address, and settings()
 * later parses what they printed.
 */
#include "tests/support/services.hpp"

#include <cstdlib>
#include <sstream>

namespace glimmet::testing {

std::filesystem::path program_path(const std::string& name) {
  return std::filesystem::path(GLIMMET_BIN_DIR) / name;
}

void ServiceProcess::start(const std::string& program, ChildProcess::Options options,
                           const std::regex& announced) {
  options.folder = folder_.path();
  // On a restart, emplace destroys the old ChildProcess before it constructs the new one.
  process_.emplace(program_path(program), std::move(options));
  port_ = static_cast<unsigned short>(std::stoi(process_->wait_for(announced)[1]));
}

CloudProcess::CloudProcess(const Environment& settings, const std::filesystem::path& data_dir)
    : ServiceProcess("glimmet-cloud") {
  const auto data = data_dir.empty() ? folder_.path() : data_dir;
  auto environment = inherited_environment();
  environment["CLOUD_DATA_DIR"] = data.string();
  environment["CLOUD_PORT"] = "0";
  environment["HOST"] = "127.0.0.1";
  environment["SERVER_THREADS"] = "2";
  environment["LOG_DIR"] = (data / "logs").string();
  // Applied last, so an entry in `settings` replaces the default above, CLOUD_PORT included.
  for (const auto& [name, value] : settings) environment[name] = value;
  // It announces its address on its first line.
  start("glimmet-cloud", {.environment = std::move(environment), .stop_signal = SIGKILL},
        std::regex("localhost:(\\d+)"));
}

ServerProcess::ServerProcess(const Environment& settings) : ServiceProcess("glimmet-server") {
  const char* path = std::getenv("PATH");
  Environment environment{
      {"PATH", path ? path : ""},
      {"HOST", "127.0.0.1"},
      {"PORT", "0"},
      {"LOG_DIR", (folder_.path() / "logs").string()},
      {"CLOUD_DATA_DIR", (folder_.path() / "cloud").string()},
  };
  for (const auto& [name, value] : settings) environment[name] = value;
  environment_ = std::move(environment);
  again();
}

void ServerProcess::halt() { process_->stop(SIGTERM); }

void ServerProcess::again() {
  auto environment = environment_;
  // On the first call port() is still 0, so PORT stays as the constructor left it. After a halt it
  // holds the announced port, say 43121, and pinning that keeps origin() the same across the
  // restart.
  if (port() != 0) environment["PORT"] = std::to_string(port());
  start("glimmet-server", {.environment = std::move(environment)},
        std::regex("Server running on http://localhost:(\\d+)"));
}

FakesProcess::FakesProcess(const std::vector<std::string>& arguments) {
  process_.emplace(program_path("glimmet-fakes"),
                   ChildProcess::Options{.arguments = arguments,
                                         .environment = inherited_environment(),
                                         .folder = folder_.path()});
  process_->wait_for(std::regex("FAKES_CONTROL_URL=.*\n"));
}

std::map<std::string, std::string> FakesProcess::settings() const {
  static const std::regex line("^([A-Za-z_]+)=(.*)$");
  std::map<std::string, std::string> settings;
  std::istringstream lines(process_->output());
  for (std::string each; std::getline(lines, each);) {
    std::smatch match;
    // The whole line must match, so other output is skipped. The name cannot contain "=", so
    // "A_B=x=y" gives A_B the value "x=y"; a repeated name keeps its last value.
    if (std::regex_match(each, match, line)) settings[match[1]] = match[2];
  }
  return settings;
}

}  // namespace glimmet::testing
