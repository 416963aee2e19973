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

#include "auth/google_sign_in.hpp"
#include "auth/sign_in_settings.hpp"
#include "bridge/commands.hpp"
#include "lib/async_runtime.hpp"
#include "lib/worker_pool.hpp"
#include "platform/platform.hpp"
#include "updates/update_service.hpp"

namespace glimmet::host::bridge {

struct BridgeSettings {
  std::string version;
  std::vector<std::string> permitted_commands;
  // Messages are taken only from pages under this origin.
  std::string asset_origin;
  // The secret the injected bridge object carries.
  std::string token;
  std::string window_label = "main";
  auth::SignInSettings sign_in;
  updates::UpdateConfig updates;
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
  // The commands that wait on the network or the user run on the runtime.
  void sign_in(platform::CallId id, std::string client_id);
  void link_calendar(platform::CallId id, std::string client_id);
  void check_for_update(platform::CallId id, std::chrono::milliseconds timeout);
  void install_update(platform::CallId id, InstallUpdate command);
  void restart(platform::CallId id);
  net::awaitable<bool> open_in_browser(const std::string& url);
  // Any thread; messages reach the page in the order they were sent.
  void send_to_channel(std::uint64_t channel, const nlohmann::json& message);

  void answer_value(platform::CallId id, const nlohmann::json& value);
  void answer_error(platform::CallId id, const BridgeError& error);
  void answer_error_record(platform::CallId id, const nlohmann::json& record);

  platform::Platform& platform_;
  const BridgeSettings settings_;
  mutable std::mutex mutex_;
  std::uint64_t next_handle_ = 1;
  std::map<std::uint64_t, std::string> subscriptions_;
  updates::UpdateService update_service_;
  const auth::OpenBrowser open_browser_;
  // Last, so running commands end before the state they use goes away: the
  // workers first (they start runtime tasks), then the runtime.
  AsyncRuntime runtime_;
  WorkerPool workers_;
};

// A fresh random secret for the bridge object.
std::string make_bridge_token();

}  // namespace glimmet::host::bridge
