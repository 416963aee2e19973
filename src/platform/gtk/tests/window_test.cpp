// The host in a real GTK window with the real web view (run under Xvfb):
// start-up on app.html from the built-in asset table, the bridge as a page
// script sees it, the menu, and closing the window.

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
#include <sstream>
#include <string>

#include "assets/asset_table.hpp"
#include "lib/startup.hpp"
#include "platform/gtk/gtk_platform.hpp"

namespace {

// Every wait below ends as soon as its condition holds; the bound only stops
// a broken build from hanging the suite.
constexpr guint kPollMs = 100;
// Counted per step: 600 polls of 100 ms allow each step about a minute, and tick resets the count
// whenever a step is reached.
constexpr int kMaxPolls = 600;

// Depth-first search that returns the first match or null. A submenu is not among the container
// children of its menu item, so it is followed separately; that is how items of a menu that was
// never opened are found.
GtkWidget* find_widget(GtkWidget* widget, const std::function<bool(GtkWidget*)>& match) {
  if (match(widget)) return widget;
  if (GTK_IS_MENU_ITEM(widget)) {
    if (GtkWidget* sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)))
      if (GtkWidget* found = find_widget(sub, match)) return found;
  }
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* each = children; each && !found; each = each->next)
    found = find_widget(GTK_WIDGET(each->data), match);
  // The list belongs to the caller but the widgets in it do not, so only the list is freed.
  g_list_free(children);
  return found;
}

// Picks the window by its title, as GTK may list other toplevels, some without a title. Returns
// null until the window exists, which lets the first step poll it.
GtkWidget* main_window() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* each = windows; each && !found; each = each->next) {
    const char* title = gtk_window_get_title(GTK_WINDOW(each->data));
    if (title && std::string(title) == "The Glimmet Den") found = GTK_WIDGET(each->data);
  }
  g_list_free(windows);
  return found;
}

// A sequence of checks run from the window's own event loop.
class Script {
 public:
  // A step runs once `ready` holds (polled), then `act` runs.
  void step(std::string name, std::function<bool()> ready, std::function<void()> act = {}) {
    steps_.push_back({std::move(name), std::move(ready), std::move(act)});
  }
  // The timer holds a bare pointer to this object, so the script must stay alive for as long as
  // the main loop can still tick.
  void start() { g_timeout_add(kPollMs, &Script::tick, this); }
  std::vector<std::string> failures;
  std::vector<std::string> finished;

  WebKitWebView* view = nullptr;
  GtkWidget* window = nullptr;

  // Runs `body` as an async function in the page; the JSON of its result
  // lands in `result`.
  void call(const std::string& body, std::optional<std::string>& result) {
    // Cleared first, so has_value() means that this call has been answered and not an earlier one.
    // The address of `result` is kept until then, so the optional must outlive the call.
    result.reset();
    webkit_web_view_call_async_javascript_function(
        view, ("return JSON.stringify(await (async () => {" + body + "})());").c_str(), -1, nullptr,
        nullptr, nullptr, nullptr, &Script::called, &result);
  }

 private:
  struct Step {
    std::string name;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  static void called(GObject* source, GAsyncResult* async, gpointer data) {
    auto* result = static_cast<std::optional<std::string>*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                            async, &error);
    // A failed call also fills the result. The waiting step then moves on, and the final
    // comparison shows the error text instead of a timeout.
    if (!value) {
      *result = std::string("error: ") + error->message;
      g_error_free(error);
      return;
    }
    char* text = jsc_value_to_string(value);
    *result = text;
    g_free(text);
    g_object_unref(value);
  }

  static gboolean tick(gpointer data) {
    auto* self = static_cast<Script*>(data);
    // After the last step has run, the next tick finds the queue empty and removes the timer.
    if (self->steps_.empty()) return G_SOURCE_REMOVE;
    auto& current = self->steps_.front();
    if (current.ready()) {
      self->finished.push_back(current.name);
      self->polls_ = 0;
      // Moved out before pop_front, because `current` refers to the element that the pop destroys.
      auto act = std::move(current.act);
      self->steps_.pop_front();
      if (act) act();
    } else if (++self->polls_ > kMaxPolls) {
      self->failures.push_back("timed out waiting: " + current.name);
      // Giving up drops the remaining steps and closes the window, so that run_application can
      // return and the failure gets reported. The window is null if the first step never found it.
      self->steps_.clear();
      if (self->window) gtk_window_close(GTK_WINDOW(self->window));
      return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
  }

  std::deque<Step> steps_;
  int polls_ = 0;
};

TEST(HostWindow, StartsServesBridgesMenusAndClosesWithZero) {
  Script script;
  std::optional<std::string> version, refused, channel, subscribed, delivered, marker, foreign,
      forged;

  script.step("window with a web view", [&] {
    script.window = main_window();
    if (!script.window) return false;
    script.view = WEBKIT_WEB_VIEW(
        find_widget(script.window, [](GtkWidget* w) { return WEBKIT_IS_WEB_VIEW(w) != FALSE; }));
    return script.view != nullptr;
  });
  script.step(
      "app.html loaded from the asset table",
      [&] {
        // The address can already be the new one while the page is still loading, so both
        // conditions are needed before scripts are run in it.
        const char* uri = webkit_web_view_get_uri(script.view);
        return uri && std::string(uri) == "glimmet://localhost/app.html" &&
               !webkit_web_view_is_loading(script.view);
      },
      [&] {
        script.call(
            "return [await glimmetDesktop.invoke('app_version'), glimmetDesktop.apiOrigin];",
            version);
      });
  script.step(
      "version over the bridge", [&] { return version.has_value(); },
      [&] {
        // Returning 'answered' on success makes an unexpected acceptance visible in the comparison
        // at the end, where the refusal's code is expected.
        script.call(
            "try { await glimmetDesktop.invoke('clipboard_read_text'); return 'answered'; }"
            " catch (e) { return e.code; }",
            refused);
      });
  script.step(
      "refusal", [&] { return refused.has_value(); },
      [&] {
        // A function argument travels as a progress channel; the host then
        // refuses only because no release is held.
        script.call(
            "try { await glimmetDesktop.invoke('update_download_and_install',"
            " { rid: 99, onEvent: () => {} }); return 'answered'; }"
            " catch (e) { return e.code; }",
            channel);
      });
  script.step(
      "function argument as a channel", [&] { return channel.has_value(); },
      [&] {
        // The list hangs on the page's window object so that later calls, each a separate
        // function, can read what the listener collected.
        script.call(
            "window.__menu = [];"
            "await glimmetDesktop.listen('glimmet-menu-about', (e) => window.__menu.push(e.event));"
            "return 'subscribed';",
            subscribed);
      });
  script.step(
      "subscription", [&] { return subscribed.has_value(); },
      [&] {
        GtkWidget* about = find_widget(script.window, [](GtkWidget* w) {
          return std::string(gtk_widget_get_name(w)) == "glimmet-menu-about";
        });
        // A failed ASSERT leaves only this lambda. The script goes on, and the next step times out
        // waiting for an event that was never sent.
        ASSERT_NE(about, nullptr);
        gtk_menu_item_activate(GTK_MENU_ITEM(about));
      });
  script.step(
      "menu event reaches the page",
      [&] {
        // The event arrives asynchronously, so the page is asked again while its list is empty.
        // The list is stringified here and once more by call, which makes an empty one arrive as
        // "[]" inside quotes. Asking clears `delivered`, hence the check for a value afterwards.
        if (!delivered || *delivered == "[]" || *delivered == "\"[]\"")
          script.call("return JSON.stringify(window.__menu);", delivered);
        return delivered && delivered->find("glimmet-menu-about") != std::string::npos;
      },
      [&] {
        // The screenshot of the shown UI is kept as a test artifact.
        auto xid = gdk_x11_window_get_xid(gtk_widget_get_window(script.window));
        std::ostringstream command;
        command << "import -window " << xid << " " << GLIMMET_SCREENSHOT;
        // system() blocks the event loop until the capture is done. A failing capture fails the
        // test but does not stop the script.
        EXPECT_EQ(std::system(command.str().c_str()), 0);
        script.call("window.__marker = 1; return 'marked';", marker);
      });
  script.step(
      "page marked", [&] { return marker.has_value(); },
      [&] {
        GtkWidget* reload = find_widget(script.window, [](GtkWidget* w) {
          return std::string(gtk_widget_get_name(w)) == "glimmet-menu-reload";
        });
        ASSERT_NE(reload, nullptr);
        // Drops the "marked" answer, so the next step starts without a value and asks the page
        // itself.
        marker.reset();
        gtk_menu_item_activate(GTK_MENU_ITEM(reload));
      });
  script.step(
      "reload starts the page again",
      [&] {
        if (webkit_web_view_is_loading(script.view)) return false;
        // A reload creates a new window object without the marker. The old page answers 1 and is
        // asked again; the new one answers 'gone', which arrives with its JSON quotes.
        if (!marker || *marker == "1") script.call("return window.__marker ?? 'gone';", marker);
        return marker && *marker == "\"gone\"";
      },
      [&] { webkit_web_view_load_html(script.view, "<p>elsewhere</p>", "https://example.com/"); });
  script.step(
      "a page from elsewhere",
      [&] {
        const char* uri = webkit_web_view_get_uri(script.view);
        return uri && std::string(uri) == "https://example.com/" &&
               !webkit_web_view_is_loading(script.view);
      },
      [&] { script.call("return typeof window.glimmetDesktop;", foreign); });
  script.step(
      "no bridge object elsewhere", [&] { return foreign.has_value(); },
      [&] {
        // Posts to the raw message handler directly, since the page has no bridge object. The
        // expected code is the one on_message gives for a foreign address before it parses the
        // message.
        script.call(
            "const raw = await window.webkit.messageHandlers.glimmet.postMessage("
            "  JSON.stringify({ command: 'app_version', token: '', args: {} }));"
            "return JSON.parse(raw).error.code;",
            forged);
      });
  script.step(
      "messages from elsewhere refused", [&] { return forged.has_value(); },
      [&] { gtk_window_close(GTK_WINDOW(script.window)); });
  // This only registers the timer; the steps run once run_application below drives the main loop.
  script.start();

  glimmet::platform::GtkPlatform platform;
  std::ostringstream errors;
  // Blocks until the application ends, so the expectations after it see the final values of all
  // the optionals.
  int status = glimmet::host::run_application(platform, glimmet::host::built_in_inputs(),
                                              glimmet::assets::built_in_assets(), errors);

  // The streamed operand is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors.str(), "");
  // Results are compared as JSON text, so strings keep their quotes. The version literal has to
  // change together with the one the host reports.
  EXPECT_EQ(version.value_or("none"),
            "[\"1.1.7\",\"" + glimmet::host::built_in_inputs().api_origin + "\"]");
  EXPECT_EQ(refused.value_or("none"), "\"desktop-bridge/command-not-allowed\"");
  EXPECT_EQ(channel.value_or("none"), "\"desktop-update/install-failed\"");
  EXPECT_EQ(subscribed.value_or("none"), "\"subscribed\"");
  // Quoted twice, as explained by the two stringify passes. The exact match also fails if the
  // event was delivered more than once by then.
  EXPECT_EQ(delivered.value_or("none"), "\"[\\\"glimmet-menu-about\\\"]\"");
  EXPECT_EQ(foreign.value_or("none"), "\"undefined\"");
  EXPECT_EQ(forged.value_or("none"), "\"desktop-bridge/forbidden\"");
}

}  // namespace
