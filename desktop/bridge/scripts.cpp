/*
 * Builds the JavaScript through which a page and the host talk to each other. In the page, invoke
 * posts the token, command and arguments as one JSON text and awaits a JSON answer, throwing an
 * Error when the answer is not ok. The other way, the host runs short delivery scripts that call
 * two non-enumerable window functions, which find the page's handler in the listeners or channels
 * map. A channel's entry goes when its invoke settles. An exception from a handler is rethrown
 * from a timer, so it does not break off the delivery to other listeners.
 */
#include "bridge/scripts.hpp"

#include <nlohmann/json.hpp>

namespace glimmet::host::bridge {

namespace {

// Kept small and dependency-free: it runs before anything else on the page.
constexpr std::string_view kBridgeObject = R"JS((() => {
  if (window.glimmetDesktop) return;
  const channel = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers[CHANNEL];
  if (!channel) return;
  const token = TOKEN;
  const post = channel.postMessage.bind(channel);
  const listeners = new Map();
  const channels = new Map();
  let nextChannel = 1;
  // Function arguments become channels the host sends messages on until the
  // command settles.
  function encode(args, opened) {
    if (args === undefined || args === null) return {};
    if (typeof args !== "object" || Array.isArray(args)) return args;
    const out = {};
    for (const [name, value] of Object.entries(args)) {
      if (typeof value !== "function") { out[name] = value; continue; }
      const id = nextChannel++;
      channels.set(id, value);
      opened.push(id);
      out[name] = { __glimmetChannel: id };
    }
    return out;
  }
  async function invoke(command, args) {
    const opened = [];
    try {
      const text = await post(JSON.stringify({ token, command, args: encode(args, opened) }));
      const answer = JSON.parse(text);
      if (answer.ok) return answer.value;
      const error = new Error(answer.error.message);
      for (const [name, value] of Object.entries(answer.error)) error[name] = value;
      throw error;
    } finally {
      for (const id of opened) channels.delete(id);
    }
  }
  function send(id, message) {
    const handler = channels.get(id);
    if (!handler) return;
    try { handler(message); }
    catch (error) { setTimeout(() => { throw error; }); }
  }
  async function listen(event, handler) {
    if (typeof handler !== "function") throw new TypeError("handler must be a function");
    const handle = await invoke("event_listen", { event });
    listeners.set(handle, { event, handler });
    return async () => {
      if (!listeners.delete(handle)) return;
      await invoke("event_unlisten", { handle });
    };
  }
  function deliver(event, payload) {
    for (const [handle, entry] of listeners) {
      if (entry.event !== event) continue;
      try { entry.handler({ event, id: handle, payload }); }
      catch (error) { setTimeout(() => { throw error; }); }
    }
  }
  Object.defineProperty(window, "__glimmetDeliver", { value: deliver });
  Object.defineProperty(window, "__glimmetChannel", { value: send });
  Object.defineProperty(window, "glimmetDesktop", {
    value: Object.freeze({ invoke, listen, apiOrigin: API_ORIGIN }),
    enumerable: true,
  });
})();)JS";

// Listens on the document, so links added later are covered too, and composedPath also finds links
// inside open shadow roots. A plain click on a link without target "_blank" is left to the page. A
// failed open_url is swallowed, because the click has no caller to report to.
constexpr std::string_view kLinkInterception = R"JS((() => {
  const schemes = ["http:", "https:", "mailto:", "tel:"];
  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find(
      (node) => node instanceof Element && node.localName === "a" && node.getAttribute("href"));
    if (!link) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    const url = link.href;
    if (!schemes.some((scheme) => url.toLowerCase().startsWith(scheme))) return;
    event.preventDefault();
    window.glimmetDesktop.invoke("open_url", { url }).catch(() => {});
  });
})();)JS";

// Replaces the first occurrence only. The marker must be present: otherwise find gives npos and
// std::string::replace throws std::out_of_range.
std::string replace(std::string text, std::string_view marker, const std::string& value) {
  text.replace(text.find(marker), marker.size(), value);
  return text;
}

}  // namespace

// Each value goes in as a JSON string with its quotes, so the channel lookup becomes
// messageHandlers["glimmet"]. The markers in kBridgeObject therefore stand without quotes.
std::string bridge_object_script(std::string_view token, std::string_view api_origin) {
  std::string script(kBridgeObject);
  // This marker comes last in the script, so the text inserted for it lies behind the first
  // CHANNEL and TOKEN and cannot be mistaken for them. The token goes in last and is not searched
  // for markers.
  script = replace(std::move(script), "API_ORIGIN", nlohmann::json(std::string(api_origin)).dump());
  script = replace(std::move(script), "CHANNEL", nlohmann::json(std::string(kChannel)).dump());
  return replace(std::move(script), "TOKEN", nlohmann::json(std::string(token)).dump());
}

std::string link_interception_script() { return std::string(kLinkInterception); }

// The payload is pasted in unquoted and must already be valid JSON: event "a" with payload null
// ends in __glimmetDeliver("a", null). On a page without the bridge the script does nothing.
std::string event_delivery_script(std::string_view event, std::string_view payload_json) {
  return "window.__glimmetDeliver && window.__glimmetDeliver(" +
         nlohmann::json(std::string(event)).dump() + ", " + std::string(payload_json) + ");";
}

// A message for a channel whose command has settled is ignored, as send finds no handler for its
// id.
std::string channel_delivery_script(std::uint64_t channel, std::string_view message_json) {
  return "window.__glimmetChannel && window.__glimmetChannel(" + std::to_string(channel) + ", " +
         std::string(message_json) + ");";
}

}  // namespace glimmet::host::bridge
