#pragma once
// The running host: answers the window's asset requests, bridge messages
// and menu choices.

#include <string>

#include "assets/asset_table.hpp"
#include "bridge/bridge.hpp"
#include "lib/app_context.hpp"
#include "platform/platform.hpp"

namespace glimmet::host {

class Host final : public platform::Delegate {
 public:
  Host(platform::Platform& platform, const AppContext& context, assets::AssetTable assets);

  // What the platform needs to open the main window.
  platform::RunSettings run_settings() const;

  platform::AssetReply serve_asset(std::string_view path) override;
  void on_message(platform::CallId id, std::string_view page_uri, std::string message) override;
  void on_menu(std::string_view item_id) override;

  const bridge::Bridge& bridge() const { return bridge_; }

 private:
  platform::Platform& platform_;
  const AppContext& context_;
  assets::AssetTable assets_;
  std::string token_;
  bridge::Bridge bridge_;
};

}  // namespace glimmet::host
