#include "platform/gtk/first_frame.hpp"

#include <charconv>

namespace glimmet::platform::gtk {

// Text or a picture inside the body counts as something to see. The check
// runs once at DOMContentLoaded and then after each batch of changes until
// it holds: the page is hidden meanwhile, so it paints nothing yet and the
// engine's own paint timing cannot be asked.
const char* const kFirstFrameScript = R"JS((() => {
  const channel = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers["glimmet-frame"];
  if (!channel) return;
  const post = (text) => channel.postMessage(text).catch(() => {});
  const visible = () => {
    const body = document.body;
    return !!body && (body.innerText.trim() !== "" ||
      !!body.querySelector("img, svg, canvas, video, input, textarea, select"));
  };
  const opaque = (colour) => !!colour && colour !== "transparent" &&
    !/^rgba\(.*,\s*0\)$/.test(colour);
  const background = () => {
    for (const element of [document.body, document.documentElement]) {
      const colour = element && getComputedStyle(element).backgroundColor;
      if (opaque(colour)) return colour;
    }
    return "";
  };
  let told = false;
  const tell = () => {
    if (told || !visible()) return told;
    told = true;
    post("content " + background());
    return true;
  };
  const watch = () => {
    if (tell()) return;
    const observer = new MutationObserver(() => { if (tell()) observer.disconnect(); });
    observer.observe(document.documentElement, { childList: true, subtree: true, characterData: true });
  };
  if (document.readyState === "loading")
    document.addEventListener("DOMContentLoaded", watch, { once: true });
  else
    watch();
  if (typeof PerformanceObserver !== "function") return;
  new PerformanceObserver((list, observer) => {
    const entry = list.getEntriesByName("first-contentful-paint")[0];
    if (!entry) return;
    observer.disconnect();
    post("paint " + Math.round(performance.timeOrigin + entry.startTime));
  }).observe({ type: "paint", buffered: true });
})();)JS";

std::optional<FrameReport> parse_frame_report(std::string_view message) {
  constexpr std::string_view content = "content ";
  constexpr std::string_view paint = "paint ";
  if (message.starts_with(content))
    return ContentShown{std::string(message.substr(content.size()))};
  if (message.starts_with(paint)) {
    auto digits = message.substr(paint.size());
    std::int64_t unix_ms = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), unix_ms);
    if (error != std::errc() || end != digits.data() + digits.size() || unix_ms <= 0)
      return std::nullopt;
    return FirstPaint{unix_ms};
  }
  return std::nullopt;
}

}  // namespace glimmet::platform::gtk
