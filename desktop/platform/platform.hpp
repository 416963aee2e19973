#pragma once
// The windowing and web-view layer the host runs on. Everything above this
// header is free of any toolkit: a platform implementation owns the window,
// the menu bar, the web view with its asset scheme, injected scripts and the
// script-message channel, and the main-thread event loop.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace glimmet::platform {

struct WindowSettings {
  std::string label = "main";
  std::string title;
  int inner_width = 800;
  int inner_height = 600;
  // Path on the asset origin that the window opens on.
  std::string start_path = "/app.html";
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorated = true;
  bool shadow = true;
  bool visible = true;
  bool focused = true;
  bool focusable = true;
  bool centered = false;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
};

struct WebViewSettings {
  bool private_profile = false;
  bool zoom_hotkeys = false;
  bool browser_extensions = false;
  bool scripts = true;
  bool link_previews = true;
  bool drag_and_drop = true;
};

struct MenuItem {
  enum class Kind { command, separator };
  Kind kind = Kind::command;
  std::string id;
  std::string text;
};

struct Submenu {
  std::string text;
  std::vector<MenuItem> items;
};

using Menu = std::vector<Submenu>;

struct RunSettings {
  // Names the per-user folder that keeps the web view's profile.
  std::string profile_name;
  WindowSettings window;
  WebViewSettings web_view;
  Menu menu;
  // Scripts run at document start in the top frame of asset-origin pages only.
  std::vector<std::string> init_scripts;
};

struct AssetReply {
  int status = 200;
  std::string content_type;
  std::string body;
};

using CallId = std::uint64_t;

// What kind of update installer this platform starts: the release
// manifest's platform key ("<os>-<arch>") and the installer kind that may
// follow it ("nsis", "msi", "run").
struct InstallerTarget {
  std::string platform_key;
  std::string installer_kind;
};

// Called by the platform on the main thread.
class Delegate {
 public:
  virtual ~Delegate() = default;
  // A request of the web view for `path` on the asset origin (query removed).
  virtual AssetReply serve_asset(std::string_view path) = 0;
  // A script message from the page whose address is `page_uri`; every call
  // must be answered once through Platform::answer.
  virtual void on_message(CallId id, std::string_view page_uri, std::string message) = 0;
  virtual void on_menu(std::string_view item_id) = 0;
  // The window's first page first painted content, at `unix_ms` (Unix time
  // in milliseconds, as the web engine timed it). Called at most once a run.
  virtual void on_first_paint(std::int64_t unix_ms) = 0;
};

enum class RunErrorKind {
  // The system web view is not installed for this user.
  runtime_missing,
  // The window, the web view or the display could not be created.
  failed,
};

struct RunError {
  RunErrorKind kind = RunErrorKind::failed;
  std::string message;
  // For runtime_missing: the runtime's name and where to get it.
  std::string runtime_name;
  std::string install_link;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The scheme, host and port under which assets are served, e.g.
  // "glimmet://localhost". It always contains "localhost".
  virtual std::string asset_origin() const = 0;

  // Creates the window from `settings`, shows it once its page has something
  // to show (no empty frame first) and runs the event loop on the calling
  // (main) thread until exit is asked for or the window closes.
  // Returns the exit status, or why the window could not be opened.
  virtual core::Result<int, RunError> run(const RunSettings& settings, Delegate& delegate) = 0;

  // Any thread. Answers a script message with JSON text.
  virtual void answer(CallId id, std::string json) = 0;
  // Any thread. Runs `task` on the main thread (dropped once the loop ended).
  virtual void post(std::function<void()> task) = 0;
  // Any thread. Starts `program` with `arguments` as a process of its own
  // (an update installer, or this program again); the system's error text
  // when it cannot.
  virtual core::Result<bool, std::string> start_program(
      const std::string& program, const std::vector<std::string>& arguments) = 0;
  // The executable this process runs, to start it again.
  virtual std::string executable_path() const = 0;
  virtual InstallerTarget installer_target() const = 0;

  // Main thread only from here on.
  // Runs `script` in the window labelled `label` if it shows an asset page.
  virtual bool evaluate(std::string_view label, std::string script) = 0;
  // Reloads the page of the window labelled `label`; false if there is none.
  virtual bool reload(std::string_view label) = 0;
  // Ends the event loop; run() returns `status`.
  virtual void exit(int status) = 0;
  // Hands `url` to the system's default application for its scheme.
  virtual bool open_url(const std::string& url) = 0;
  virtual bool write_clipboard_text(const std::string& text) = 0;
  // A modal error dialog; usable before run().
  virtual void show_error_dialog(const std::string& title, const std::string& text) = 0;
};

}  // namespace glimmet::platform
