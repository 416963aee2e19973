#pragma once
// Drives the host's real window from its own event loop: finds widgets, runs
// script in the page and waits for conditions, one step after another.

// Google Test ahead of X11's headers, whose macros clash with its names.
#include <gtest/gtest.h>
// clang-format off
#include <gdk/gdkx.h>
// clang-format on
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace glimmet::platform::gtk::testing {

// Every wait ends as soon as its condition holds; the bound only stops a
// broken build from hanging the suite.
inline constexpr guint kPollMs = 100;
inline constexpr int kMaxPolls = 600;

GtkWidget* find_widget(GtkWidget* widget, const std::function<bool(GtkWidget*)>& match);

// The widget named `name` (menu items are named by their ids) in `root`.
GtkWidget* find_named(GtkWidget* root, const std::string& name);

// The host's main window, once it is shown.
GtkWidget* main_window();

// Has the web view paint into the window itself. Xvfb offers no GL, and
// composited pages never reach the window's pixels, so a screenshot of the
// window would show an empty page. Call before GTK starts.
void paint_pages_into_the_window();

// Stands in for the system's location service: `view`'s pages read this
// position once WebKit starts watching.
void provide_position(WebKitWebView* view, double latitude, double longitude);

// Saves the window's contents as a PNG file; true when that worked.
bool save_screenshot(GtkWidget* window, const std::string& path);

// Page script that ends once the page's finite animations are over and two
// frames have been drawn since.
extern const char* const kPageDrawn;

// Ready on the `polls`-th poll: the page's last frame reaches the window a
// moment after the page drew it.
std::function<bool()> after_polls(int polls);

class Script;

// Page helpers for the steps' script: `type` (into a React-controlled field,
// as keyboard input arrives), `labelled` (a field by its visible label),
// `button` (by the start of its text or its label) and `enabled` (waits for
// an element to be enabled).
extern const char* const kPageHelpers;

// An answer from the page, asked again on every poll until the page's
// function returns true, an object or an array.
struct PageProbe {
  std::optional<std::string> answer;
  bool asked = false;
  std::function<bool()> until(Script& script, std::string body);
};

// The step condition "the host's window shows with its web view" (it fills
// in the script's window and view).
std::function<bool()> web_view_shown(Script& script);

// A sequence of checks run from the window's own event loop.
class Script {
 public:
  // A step runs once `ready` holds (polled), then `act` runs.
  void step(std::string name, std::function<bool()> ready, std::function<void()> act = {});
  void start();
  Script() = default;
  // Its polling ends with it: a later test's main loop never calls into a
  // script that is gone.
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  // Runs `body` as an async function in the page; the JSON of its result
  // lands in `result`.
  void call(const std::string& body, std::optional<std::string>& result);

  std::vector<std::string> failures;
  std::vector<std::string> finished;

  WebKitWebView* view = nullptr;
  GtkWidget* window = nullptr;

 private:
  struct Step {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  static void called(GObject* source, GAsyncResult* async, gpointer data);
  static gboolean tick(gpointer data);

  std::deque<Step> steps_;
  int polls_ = 0;
  guint source_ = 0;  // the polling timeout while it runs
};

}  // namespace glimmet::platform::gtk::testing
