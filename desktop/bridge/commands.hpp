#pragma once
// The commands the UI may send over the desktop bridge and the checks every
// message passes before anything happens on the host.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace glimmet::host::bridge {

namespace command {
inline constexpr std::string_view google_oauth_desktop = "google_oauth_desktop";
inline constexpr std::string_view google_calendar_oauth_desktop = "google_calendar_oauth_desktop";
inline constexpr std::string_view open_url = "open_url";
inline constexpr std::string_view clipboard_write_text = "clipboard_write_text";
inline constexpr std::string_view app_version = "app_version";
inline constexpr std::string_view event_listen = "event_listen";
inline constexpr std::string_view event_unlisten = "event_unlisten";
inline constexpr std::string_view update_check = "update_check";
inline constexpr std::string_view update_download_and_install = "update_download_and_install";
inline constexpr std::string_view update_release = "update_release";
inline constexpr std::string_view app_restart = "app_restart";
}  // namespace command

// The permitted command list of the main window.
std::vector<std::string> permitted_commands();
// Events the host sends to pages; only these can be subscribed to.
const std::vector<std::string>& host_events();

namespace limit {
// Whole messages above this are refused unread.
inline constexpr std::size_t message_bytes = 8 * 1024 * 1024;
inline constexpr std::size_t url_bytes = 8 * 1024;
inline constexpr std::size_t clipboard_bytes = 4 * 1024 * 1024;
inline constexpr std::size_t client_id_bytes = 512;
inline constexpr std::uint64_t update_check_timeout_ms = 10 * 60 * 1000;
}  // namespace limit

struct BridgeError {
  std::string code;
  std::string message;
};

struct OpenUrl {
  std::string url;
};
struct WriteClipboard {
  std::string text;
};
struct AppVersion {};
struct Listen {
  std::string event;
};
struct Unlisten {
  std::uint64_t handle = 0;
};
struct GoogleSignIn {
  std::string client_id;
};
struct GoogleCalendarLink {
  std::string client_id;
};
struct CheckForUpdate {
  std::chrono::milliseconds timeout{30'000};
};
struct InstallUpdate {
  std::uint64_t rid = 0;
  // The page's progress channel (a function the bridge script registered).
  std::uint64_t channel = 0;
};
struct ReleaseUpdate {
  std::uint64_t rid = 0;
};
struct Restart {};

using Command =
    std::variant<OpenUrl, WriteClipboard, AppVersion, Listen, Unlisten, GoogleSignIn,
                 CheckForUpdate, InstallUpdate, ReleaseUpdate, Restart, GoogleCalendarLink>;

// A checked command, or the error to answer. `token` is the secret the
// bridge script carries; `permitted` the context's command list.
std::variant<Command, BridgeError> parse_message(std::string_view message, std::string_view token,
                                                 const std::vector<std::string>& permitted);

// Whether the URL-opening command may hand `url` to the system: an http,
// https, mailto or tel address without control characters or blanks.
bool is_openable_url(std::string_view url);

}  // namespace glimmet::host::bridge
