// The host in a real GTK window with the real web view (run under Xvfb):
// start-up on app.html from the built-in asset table, the bridge as a page
// script sees it, the menu, and closing the window.

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "assets/asset_table.hpp"
#include "lib/startup.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/tests/window_script.hpp"

namespace {

using namespace glimmet::platform::gtk::testing;

// The latitude the page reads, or "denied" when the host refused to share
// the position.
constexpr const char* kAskForPosition =
    "return await new Promise((done) => navigator.geolocation.getCurrentPosition("
    "  (p) => done(p.coords.latitude.toFixed(2)),"
    "  (e) => done(e.code === e.PERMISSION_DENIED ? 'denied' : 'unavailable'),"
    "  { timeout: 5000 }));";

// The microphone answer is the error's name: NotAllowedError is a refusal,
// NotFoundError only says this machine has no microphone.
constexpr const char* kAskForDevices =
    "const position = await new Promise((done) => navigator.geolocation.getCurrentPosition("
    "  (p) => done(p.coords.latitude.toFixed(2)),"
    "  (e) => done(e.code === e.PERMISSION_DENIED ? 'denied' : 'unavailable'),"
    "  { timeout: 5000 }));"
    "let microphone;"
    "try {"
    "  const stream = await navigator.mediaDevices.getUserMedia({ audio: true });"
    "  stream.getTracks().forEach((t) => t.stop());"
    "  microphone = 'granted';"
    "} catch (e) { microphone = e.name; }"
    "return position + ' ' + microphone;";

// The steps are queued first and run while run_application blocks in the main loop. They form a
// chain: an action asks the page something, and the next step waits for that answer before it asks
// the next question. Most answers are merely stored and compared after the window has closed, so a
// wrong one does not stop the chain. The optionals must live through the whole run because the
// page's answers are written into them.
TEST(HostWindow, StartsServesBridgesMenusAndClosesWithZero) {
  paint_pages_into_the_window();
  Script script;
  std::optional<std::string> version, refused, channel, subscribed, delivered, marker, foreign,
      forged, own_devices, foreign_position;

  script.step("window with a web view", web_view_shown(script));
  script.step(
      "app.html loaded from the asset table",
      [&] {
        // The address is null before a load begins, and it can already be set while the page is
        // still loading, so both are checked.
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
        // The catch turns the refusal into its code. Had the command gone through, the word
        // answered would fail the comparison at the end.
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
        // The list exists before the listener that pushes to it, and the answer comes only after
        // listen has resolved. The menu item is therefore not activated before the page is
        // listening.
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
        // Inside this lambda a failed ASSERT returns from the lambda alone; the script goes on,
        // and the next step times out for want of an event.
        ASSERT_NE(about, nullptr);
        gtk_menu_item_activate(GTK_MENU_ITEM(about));
      });
  script.step(
      "menu event reaches the page",
      [&] {
        // The list is made into JSON here and again by call, so an empty one reads as a quoted
        // "[]". It is asked for again until it has an entry.
        if (!delivered || *delivered == "[]" || *delivered == "\"[]\"")
          script.call("return JSON.stringify(window.__menu);", delivered);
        // A call empties the optional at once, so the poll that asks is not ready; a later poll
        // sees the answer.
        return delivered && delivered->find("glimmet-menu-about") != std::string::npos;
      },
      [&] {
        // The screenshot of the shown UI is kept as a test artifact.
        EXPECT_TRUE(save_screenshot(script.window, GLIMMET_ARTIFACTS "/desktop-window.png"));
        // A property of the window object does not survive a reload, so its absence later proves
        // that the page started afresh.
        script.call("window.__marker = 1; return 'marked';", marker);
      });
  script.step(
      "page marked", [&] { return marker.has_value(); },
      [&] {
        GtkWidget* reload = find_widget(script.window, [](GtkWidget* w) {
          return std::string(gtk_widget_get_name(w)) == "glimmet-menu-reload";
        });
        ASSERT_NE(reload, nullptr);
        // Without the reset the old answer, marked, would remain: it is neither empty nor 1, so
        // the next step would never ask the new page and would time out.
        marker.reset();
        gtk_menu_item_activate(GTK_MENU_ITEM(reload));
      });
  script.step(
      "reload starts the page again",
      [&] {
        if (webkit_web_view_is_loading(script.view)) return false;
        // An answer of 1 means the old page was still there, so the question is repeated. The new
        // page has no marker and gives gone, which arrives with its JSON quotes.
        if (!marker || *marker == "1") script.call("return window.__marker ?? 'gone';", marker);
        return marker && *marker == "\"gone\"";
      },
      [&] {
        // Connected before the page asks, since the position is supplied when WebKit starts
        // watching. The page rounds to two decimals, so 48.8606 is read as 48.86.
        provide_position(script.view, 48.8606, 2.3376);  // the Louvre
        script.call(kAskForDevices, own_devices);
      });
  script.step(
      "the own page may ask for the position and the microphone",
      [&] { return own_devices.has_value(); },
      [&] { webkit_web_view_load_html(script.view, "<p>elsewhere</p>", "https://example.com/"); });
  // load_html gives the inline markup this address as its own, so the page has a foreign origin
  // without anything being fetched.
  script.step(
      "a page from elsewhere",
      [&] {
        const char* uri = webkit_web_view_get_uri(script.view);
        return uri && std::string(uri) == "https://example.com/" &&
               !webkit_web_view_is_loading(script.view);
      },
      [&] { script.call("return typeof window.glimmetDesktop;", foreign); });
  // The same web context still has a position to give, so the denied expected here comes from a
  // refused permission and not from a missing position.
  script.step(
      "no bridge object elsewhere", [&] { return foreign.has_value(); },
      [&] { script.call(kAskForPosition, foreign_position); });
  script.step(
      "no position elsewhere", [&] { return foreign_position.has_value(); },
      [&] {
        // With no bridge object on this page, the script posts to the native message handler
        // directly. The reply is JSON text, from which the error code is read.
        script.call(
            "const raw = await window.webkit.messageHandlers.glimmet.postMessage("
            "  JSON.stringify({ command: 'app_version', token: '', args: {} }));"
            "return JSON.parse(raw).error.code;",
            forged);
      });
  // Closing the window ends the main loop; without it run_application would not return.
  script.step(
      "messages from elsewhere refused", [&] { return forged.has_value(); },
      [&] { gtk_window_close(GTK_WINDOW(script.window)); });
  // Started before the host runs: the timeout waits until the main loop dispatches it.
  script.start();

  glimmet::platform::GtkPlatform platform;
  std::ostringstream errors;
  int status = glimmet::host::run_application(platform, glimmet::host::built_in_inputs(),
                                              glimmet::assets::built_in_assets(), errors);

  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(script.failures.empty()) << script.failures.front();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors.str(), "");
  // The page returned an array, so the answer is compact JSON with the version first and the API
  // origin second.
  EXPECT_EQ(version.value_or("none"),
            "[\"1.1.7\",\"" + glimmet::host::built_in_inputs().api_origin + "\"]");
  EXPECT_EQ(refused.value_or("none"), "\"desktop-bridge/command-not-allowed\"");
  EXPECT_EQ(channel.value_or("none"), "\"desktop-update/install-failed\"");
  EXPECT_EQ(subscribed.value_or("none"), "\"subscribed\"");
  // Encoded twice, hence the inner escaped quotes. The exact match also shows that the list held a
  // single event.
  EXPECT_EQ(delivered.value_or("none"), "\"[\\\"glimmet-menu-about\\\"]\"");
  EXPECT_EQ(foreign.value_or("none"), "\"undefined\"");
  EXPECT_EQ(forged.value_or("none"), "\"desktop-bridge/forbidden\"");
  // The microphone answer is "granted" or NotFoundError on a machine without
  // one; a refusal or a missing media API fails.
  const std::string devices = own_devices.value_or("none");
  // The prefix includes the opening JSON quote and the space before the microphone answer. For
  // example, 48.86 NotFoundError passes, while denied granted fails here.
  EXPECT_TRUE(devices.starts_with("\"48.86 ")) << devices;
  EXPECT_EQ(devices.find("NotAllowedError"), std::string::npos) << devices;
  EXPECT_EQ(devices.find("TypeError"), std::string::npos) << devices;
  EXPECT_EQ(foreign_position.value_or("none"), "\"denied\"");
}

}  // namespace
