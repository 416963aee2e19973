#pragma once
// The running host: answers the window's asset requests, bridge messages
// and menu choices.

#include <cstdint>
#include <ostream>
#include <string>

#include "assets/asset_server.hpp"
#include "assets/asset_table.hpp"
#include "bridge/bridge.hpp"
#include "lib/app_context.hpp"
#include "platform/platform.hpp"

namespace glimmet::host {

class Host final : public platform::Delegate {
 public:
  // With a `startup_trace`, the first paint's time is written there as
  // "first-paint-unix-ms <ms>" (start-up benchmarks read it).
  Host(platform::Platform& platform, const AppContext& context, assets::AssetTable assets,
       std::ostream* startup_trace = nullptr);

  // What the platform needs to open the main window.
  platform::RunSettings run_settings() const;

  platform::AssetReply serve_asset(std::string_view path) override;
  void on_message(platform::CallId id, std::string_view page_uri, std::string message) override;
  void on_menu(std::string_view item_id) override;
  void on_first_paint(std::int64_t unix_ms) override;

  const bridge::Bridge& bridge() const { return bridge_; }

 private:
  platform::Platform& platform_;
  const AppContext& context_;
  assets::AssetServer assets_;
  std::string token_;
  bridge::Bridge bridge_;
  std::ostream* startup_trace_;
};

}  // namespace glimmet::host
