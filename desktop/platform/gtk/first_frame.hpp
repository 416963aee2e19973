#pragma once
// How the window learns that its page is ready to be seen: a script of the
// platform's own, run at document start in asset pages, reports on its own
// script-message channel when the page first holds something to see (with
// the page's background colour, so the window opens in it) and when the
// engine first painted content (Paint Timing's first-contentful-paint, as
// Unix time in milliseconds).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace glimmet::platform::gtk {

inline constexpr const char* kFrameChannel = "glimmet-frame";

// The page script; posts "content <css colour or nothing>" once, then
// "paint <unix ms>" once.
extern const char* const kFirstFrameScript;

struct ContentShown {
  // A CSS colour ("rgb(248, 250, 252)"), empty when the page has none.
  std::string background;
};
struct FirstPaint {
  std::int64_t unix_ms = 0;
};
using FrameReport = std::variant<ContentShown, FirstPaint>;

// The report a message of the script carries; nullopt for anything else.
std::optional<FrameReport> parse_frame_report(std::string_view message);

}  // namespace glimmet::platform::gtk
