#include "lib/host.hpp"

#include "assets/resolver.hpp"
#include "bridge/scripts.hpp"
#include "menu/app_menu.hpp"

namespace glimmet::host {

Host::Host(platform::Platform& platform, const AppContext& context, assets::AssetTable assets,
           std::ostream* startup_trace)
    : platform_(platform),
      context_(context),
      assets_(assets),
      token_(bridge::make_bridge_token()),
      bridge_(platform, {.version = context.identity.version,
                         .permitted_commands = context.permitted_commands,
                         .asset_origin = platform.asset_origin(),
                         .token = token_,
                         .window_label = context.main_window.label,
                         .sign_in = auth::sign_in_settings_from_environment(context.api_origin),
                         .updates = {.endpoint = context.updates.endpoint,
                                     .public_key = context.updates.public_key,
                                     .current_version = context.identity.version,
                                     .target = {platform.installer_target().platform_key,
                                                platform.installer_target().installer_kind},
                                     .max_download_bytes = context.updates.max_download_bytes}}),
      startup_trace_(startup_trace) {}

platform::RunSettings Host::run_settings() const {
  platform::RunSettings settings;
  settings.profile_name = context_.identity.identifier;
  settings.window = context_.main_window;
  settings.web_view = context_.web_view;
  settings.menu = menu::application_menu();
  // The bridge object comes first because the link script calls it, though not before a click.
  settings.init_scripts = {bridge::bridge_object_script(token_, context_.api_origin),
                           bridge::link_interception_script()};
  return settings;
}

platform::AssetReply Host::serve_asset(std::string_view path) {
  auto served = assets_.serve(path);
  return {served.status, std::move(served.content_type), std::move(served.body)};
}

void Host::on_message(platform::CallId id, std::string_view page_uri, std::string message) {
  bridge_.on_message(id, page_uri, std::move(message));
}

// Runs the choice through three callbacks that capture this host; they are used within the call
// and not stored by the handler.
void Host::on_menu(std::string_view item_id) {
  menu::handle_menu_choice(
      item_id, {
                   // A page that is not listening simply misses the event.
                   .emit = [this](std::string_view event) { bridge_.emit(event); },
                   .reload = [this](std::string_view label) { platform_.reload(label); },
                   .exit = [this](int status) { platform_.exit(status); },
               });
}

void Host::on_first_paint(std::int64_t unix_ms) {
  if (startup_trace_) *startup_trace_ << "first-paint-unix-ms " << unix_ms << std::endl;
}

}  // namespace glimmet::host
