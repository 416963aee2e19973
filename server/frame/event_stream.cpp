/*
 * Decides from an Accept header whether a caller takes events, and turns a failed answer's body
 * into one "error" event.
 */
#include "server/frame/event_stream.hpp"

#include <strings.h>

#include <nlohmann/json.hpp>

namespace glimmet::server {

bool wants_event_stream(std::string_view accept) {
  // Any listed type will do: "text/event-stream", "text/event-stream;q=1, */*".
  while (!accept.empty()) {
    const auto comma = accept.find(',');
    auto type = accept.substr(0, comma);
    type = type.substr(0, type.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    // The view has no terminating NUL, so the length test keeps strncasecmp inside it.
    if (type.size() == 17 && strncasecmp(type.data(), "text/event-stream", 17) == 0) return true;
    if (comma == std::string_view::npos) break;
    accept.remove_prefix(comma + 1);
  }
  return false;
}

net::awaitable<void> send_error_event(EventStream& events, int status, std::string_view body) {
  events.set_status(status);
  auto fields = nlohmann::ordered_json::parse(body, nullptr, false);
  // With exceptions off, unparsable text gives a discarded value, which is no object and lands
  // here too: body "oops" with status 502 sends {"error":"oops","status":502}.
  if (!fields.is_object()) fields = nlohmann::ordered_json{{"error", std::string(body)}};
  if (!fields.contains("status")) fields["status"] = status;
  // Named before the co_await: GCC 12 mishandles temporaries inside one.
  const auto data = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  co_await events.send("error", data);
}

}  // namespace glimmet::server
