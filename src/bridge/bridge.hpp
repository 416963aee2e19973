#pragma once
// The host side of the desktop bridge: takes script messages from the main
// window, checks them, runs them on the worker pool and answers; sends host
// events to the page.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/commands.hpp"
#include "lib/worker_pool.hpp"
#include "platform/platform.hpp"

namespace glimmet::host::bridge {

struct BridgeSettings {
  std::string version;
  std::vector<std::string> permitted_commands;
  // Messages are taken only from pages under this origin.
  std::string asset_origin;
  // The secret the injected bridge object carries.
  std::string token;
  std::string window_label = "main";
};

class Bridge {
 public:
  // Commands run on `threads` background threads owned by the bridge.
  Bridge(platform::Platform& platform, BridgeSettings settings, unsigned threads = 2);

  // Main thread.
  void on_message(platform::CallId id, std::string_view page_uri, std::string message);
  // Main thread. Sends `event` with a null payload; false if no page took it.
  bool emit(std::string_view event);

  // Number of live subscriptions (for diagnostics and tests).
  std::size_t subscriptions() const;

 private:
  void execute(platform::CallId id, Command command);  // worker thread
  void answer_value(platform::CallId id, const nlohmann::json& value);
  void answer_error(platform::CallId id, const BridgeError& error);

  platform::Platform& platform_;
  const BridgeSettings settings_;
  mutable std::mutex mutex_;
  std::uint64_t next_handle_ = 1;
  std::map<std::uint64_t, std::string> subscriptions_;
  // Last, so running commands finish before the state they use goes away.
  WorkerPool workers_;
};

// A fresh random secret for the bridge object.
std::string make_bridge_token();

}  // namespace glimmet::host::bridge
