/*
 * Runs a queue of steps from a GLib timeout in the host's own main loop, so the test and the
 * window share one thread. A tick polls the front step; when it is ready the step is dropped and
 * its action runs, and when it stays unready too long the queue is cleared and the window closed.
 * Script in the page is asynchronous: a call returns at once and its answer later lands in the
 * caller's optional, which must still exist then. web_view_shown has to come first, as it sets the
 * window and view that other steps use.
 */
#include "platform/gtk/tests/window_script.hpp"

#include <cstdlib>
#include <sstream>

namespace glimmet::platform::gtk::testing {

// Searches depth first, testing the widget itself before what it holds. A submenu is attached to
// its menu item rather than listed among its children, so it is followed separately.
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

GtkWidget* find_named(GtkWidget* root, const std::string& name) {
  return find_widget(root, [&](GtkWidget* w) { return name == gtk_widget_get_name(w); });
}

// The title alone decides, so a window that is not mapped yet is found as well.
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

void paint_pages_into_the_window() { setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1); }

// Endless animations are left out because their finished promise would never resolve; a cancelled
// one rejects, which is caught.
const char* const kPageDrawn = R"JS(
  const finite = document.getAnimations().filter(
    (animation) => animation.effect?.getComputedTiming().endTime !== Infinity);
  await Promise.all(finite.map((animation) => animation.finished.catch(() => undefined)));
  await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));
  return true;
)JS";

// The value is set through the prototype's setter because React puts its own on the element; going
// through that one would make React see no change when the input event arrives. enabled waits at
// most 100 × 20 ms, about two seconds, then reports false.
const char* const kPageHelpers = R"JS(
  const type = (field, text) => {
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(field), 'value').set;
    setter.call(field, text);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const labelled = (text) =>
    Array.from(document.querySelectorAll('label'))
      .find((label) => label.textContent.trim().startsWith(text))?.control;
  const button = (text) =>
    Array.from(document.querySelectorAll('button'))
      .find((b) => b.textContent.trim().startsWith(text) || b.getAttribute('aria-label') === text);
  const enabled = async (element) => {
    for (let i = 0; i < 100 && element.disabled; i++) await new Promise((r) => setTimeout(r, 20));
    return !element.disabled;
  };
)JS";

// The first poll asks and reports false. If "false" comes back, the next poll asks again, and once
// "true" is there the following poll is ready. Error text and plain JSON strings are asked again
// too. The accepted answer stays in the probe for later checks.
std::function<bool()> PageProbe::until(Script& script, std::string body) {
  return [this, &script, body = std::move(body)] {
    if (asked && !answer) return false;  // still in flight
    if (answer && (*answer == "true" || answer->starts_with("{") || answer->starts_with("[")))
      return true;
    asked = true;
    script.call(body, answer);
    return false;
  };
}

std::function<bool()> web_view_shown(Script& script) {
  return [&script] {
    script.window = main_window();
    if (!script.window) return false;
    script.view = WEBKIT_WEB_VIEW(
        find_widget(script.window, [](GtkWidget* w) { return WEBKIT_IS_WEB_VIEW(w) != FALSE; }));
    return script.view != nullptr;
  };
}

// The counter lives in the closure: for 3 it falls to 2, 1, 0, and the third call is ready.
std::function<bool()> after_polls(int polls) {
  return [left = polls]() mutable { return --left <= 0; };
}

// Must be connected before a page asks, since WebKit's start signal triggers the answer. The
// manager belongs to the web context, so the position serves its other views too. The connection
// owns the Fix and deletes it when it goes.
void provide_position(WebKitWebView* view, double latitude, double longitude) {
  struct Fix {
    WebKitGeolocationManager* manager;
    double latitude, longitude;
  };
  auto* manager = webkit_web_context_get_geolocation_manager(webkit_web_view_get_context(view));
  auto* fix = new Fix{manager, latitude, longitude};
  g_signal_connect_data(
      manager, "start", G_CALLBACK(+[](WebKitGeolocationManager*, gpointer data) {
        // Deferred to an idle callback so that the position arrives after the start handler has
        // returned.
        g_idle_add(
            [](gpointer data) {
              auto* fix = static_cast<Fix*>(data);
              auto* position = webkit_geolocation_position_new(fix->latitude, fix->longitude, 10);
              webkit_geolocation_manager_update_position(fix->manager, position);
              webkit_geolocation_position_free(position);
              return G_SOURCE_REMOVE;
            },
            data);
        // TRUE marks the signal as handled, which keeps WebKit from turning to the system's
        // location service.
        return TRUE;
      }),
      fix, [](gpointer data, GClosure*) { delete static_cast<Fix*>(data); }, GConnectFlags{});
}

// Needs a realized X11 window and a path without single quotes. The main loop stands still while
// the command runs, so the page must already be painted.
bool save_screenshot(GtkWidget* window, const std::string& path) {
  auto xid = gdk_x11_window_get_xid(gtk_widget_get_window(window));
  std::ostringstream command;
  command << "import -window " << xid << " '" << path << "'";
  return std::system(command.str().c_str()) == 0;
}

void Script::step(std::string name, std::function<bool()> ready, std::function<void()> act) {
  steps_.push_back({std::move(name), std::move(ready), std::move(act)});
}

void Script::start() { source_ = g_timeout_add(kPollMs, &Script::tick, this); }

// source_ is zero once the polling has ended by itself, so a source is not removed twice.
Script::~Script() {
  if (source_) g_source_remove(source_);
}

// Clearing the result first means a value found later belongs to this call. Results arrive as JSON
// text, so the string marked comes back with its quotes.
void Script::call(const std::string& body, std::optional<std::string>& result) {
  result.reset();
  webkit_web_view_call_async_javascript_function(
      view, ("return JSON.stringify(await (async () => {" + body + "})());").c_str(), -1, nullptr,
      nullptr, nullptr, nullptr, &Script::called, &result);
}

void Script::called(GObject* source, GAsyncResult* async, gpointer data) {
  auto* result = static_cast<std::optional<std::string>*>(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), async, &error);
  // A failed call still fills the result, so a step waiting for a value moves on and the error
  // text shows up in the comparison.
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

gboolean Script::tick(gpointer data) {
  auto* self = static_cast<Script*>(data);
  // Zeroing the id keeps the destructor from removing a source that returning G_SOURCE_REMOVE
  // destroys.
  if (self->steps_.empty()) {
    self->source_ = 0;
    return G_SOURCE_REMOVE;
  }
  auto& current = self->steps_.front();
  if (current.ready()) {
    self->finished.push_back(current.name);
    self->polls_ = 0;
    // The action is moved out because pop_front destroys the step that current refers to.
    auto act = std::move(current.act);
    self->steps_.pop_front();
    if (act) act();
  } else if (++self->polls_ > kMaxPolls) {
    // Reached on the 601st unready poll, about a minute at 100 ms each. The name must be copied
    // before clear() destroys the step.
    self->failures.push_back("timed out waiting: " + current.name);
    self->steps_.clear();
    // Closing the window lets the host's run end, so the test can report the failure.
    if (self->window) gtk_window_close(GTK_WINDOW(self->window));
    self->source_ = 0;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace glimmet::platform::gtk::testing
