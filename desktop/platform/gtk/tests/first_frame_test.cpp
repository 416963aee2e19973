// The window waits for its page (run under Xvfb): it is mapped only once the
// page holds something to see, in the page's own background colour, and the
// page's first contentful paint reaches the host once. A page that never
// shows anything still gets its window.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/tests/window_script.hpp"

namespace {

using namespace glimmet::platform;
using namespace glimmet::platform::gtk::testing;

// Shows its heading a moment after it loaded, and notes what it saw of its
// own visibility when the heading came and when the window appeared.
constexpr const char* kLatePage = R"HTML(<!doctype html>
<body style="background: rgb(18, 52, 86)">
<script>
  window.__seen = [];
  document.addEventListener('visibilitychange',
    () => __seen.push('visibility ' + document.visibilityState));
  setTimeout(() => {
    document.body.insertAdjacentHTML('beforeend', '<h1 style="color: white">Hello</h1>');
    __seen.push('content while ' + document.visibilityState);
  }, 400);
</script>
</body>)HTML";

constexpr const char* kBlankPage = "<!doctype html><body></body>";

class Page final : public Delegate {
 public:
  explicit Page(std::string html) : html_(std::move(html)) {}
  AssetReply serve_asset(std::string_view) override { return {200, "text/html", html_}; }
  void on_message(CallId, std::string_view, std::string) override {}
  void on_menu(std::string_view) override {}
  void on_first_paint(std::int64_t unix_ms) override { paints.push_back(unix_ms); }
  std::vector<std::int64_t> paints;

 private:
  std::string html_;
};

// A profile kept in memory only: nothing of a run reaches the next.
RunSettings page_settings() {
  RunSettings settings;
  settings.web_view.private_profile = true;
  settings.window.title = "The Glimmet Den";
  settings.window.start_path = "/page.html";
  return settings;
}

std::int64_t unix_ms_now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST(FirstFrame, TheWindowAppearsWithThePagesFirstContentAndItsPaintIsTold) {
  paint_pages_into_the_window();
  Page page(kLatePage);
  Script script;
  PageProbe seen;
  bool mapped_while_loading = false;
  std::optional<std::string> background;

  script.step("window with a web view", web_view_shown(script));
  script.step("page loaded", [&] {
    if (webkit_web_view_is_loading(script.view)) return false;
    mapped_while_loading = gtk_widget_get_mapped(script.window);
    return true;
  });
  script.step("the page saw itself shown after its content",
              seen.until(script, "return __seen.length === 2 ? __seen : false;"), [&] {
                GdkRGBA colour;
                webkit_web_view_get_background_color(script.view, &colour);
                char* text = gdk_rgba_to_string(&colour);
                background = text;
                g_free(text);
              });
  script.step(
      "first paint told", [&] { return !page.paints.empty(); },
      [&] { gtk_window_close(GTK_WINDOW(script.window)); });
  script.start();

  const auto started = unix_ms_now();
  GtkPlatform platform;
  auto status = platform.run(page_settings(), page);

  ASSERT_TRUE(script.failures.empty()) << script.failures.front();
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(*status, 0);
  EXPECT_FALSE(mapped_while_loading);
  EXPECT_EQ(seen.answer.value_or(""), R"(["content while hidden","visibility visible"])");
  EXPECT_EQ(background.value_or("none"), "rgb(18,52,86)");
  ASSERT_EQ(page.paints.size(), 1u);
  EXPECT_GE(page.paints[0], started);
  EXPECT_LE(page.paints[0], unix_ms_now());
}

TEST(FirstFrame, APageWithNothingToShowStillGetsItsWindow) {
  paint_pages_into_the_window();
  Page page(kBlankPage);
  Script script;
  script.step("window with a web view", web_view_shown(script));
  script.step(
      "window shown", [&] { return gtk_widget_get_mapped(script.window) != FALSE; },
      [&] { gtk_window_close(GTK_WINDOW(script.window)); });
  script.start();

  GtkPlatform platform;
  auto status = platform.run(page_settings(), page);

  ASSERT_TRUE(script.failures.empty()) << script.failures.front();
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(page.paints.empty());
}

}  // namespace
