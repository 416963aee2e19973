#pragma once
// The scripts the host injects into every asset page of the main window,
// ahead of the page's own scripts.

#include <cstdint>
#include <string>
#include <string_view>

namespace glimmet::host::bridge {

// The name of the script-message channel the platform opens for the bridge.
inline constexpr std::string_view kChannel = "glimmet";

// Defines the frozen `window.glimmetDesktop` bridge object:
//   invoke(command, args) -> Promise of the answer's value (rejects with an
//     Error carrying the error record's fields, `code` among them); function
//     arguments become channels the host can message until the call settles,
//   listen(event, handler) -> Promise of an async function that releases it.
//   apiOrigin: the API service origin this host was built for.
// `token` is the secret that every message must carry.
std::string bridge_object_script(std::string_view token, std::string_view api_origin);

// Opens http, https, mailto and tel links with the system's default
// application when they would open a new window (target "_blank", or Ctrl
// or Shift held), instead of navigating the main window.
std::string link_interception_script();

// The script that hands one message to the function the page passed as a
// command argument (a progress channel).
std::string channel_delivery_script(std::uint64_t channel, std::string_view message_json);

// The script that hands one event to the page's listeners.
std::string event_delivery_script(std::string_view event, std::string_view payload_json);

}  // namespace glimmet::host::bridge
