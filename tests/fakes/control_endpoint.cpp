/*
 * Lets a test in another process steer named fakes over HTTP. Each handler takes the name from the
 * rest of the path, looks it up in one shared map and answers 404 when it is missing. Orders
 * arrive as JSON and go onto the fake's script; the gate of a held stream is also kept here under
 * that name, so that a later release can open it.
 */
#include "tests/fakes/control_endpoint.hpp"

#include <memory>

namespace glimmet::fakes {
using nlohmann::json;

namespace {

json recorded(const FakeRequest& request) {
  json headers = json::object();
  for (const auto& [name, value] : request.headers) headers[name] = value;
  // A body that is not JSON is handed back as its text.
  auto body = json::parse(request.body, nullptr, false);
  // An empty body is not JSON either, so it comes back as an empty string rather than null.
  if (body.is_discarded()) body = request.body;
  return {{"method", request.method},
          {"path", request.path},
          {"target", request.target},
          {"headers", std::move(headers)},
          {"body", std::move(body)}};
}

// A string body is sent as it stands and anything else as dumped JSON: "busy" goes out without its
// quotes, {"a":1} as {"a":1}, and a missing body as the text null.
FakeResponse scripted(const json& order) {
  const auto& body = order.contains("body") ? order["body"] : json(nullptr);
  return FakeResponse::json(order.value("status", 200),
                            body.is_string() ? body.get<std::string>() : body.dump());
}

StreamOrder stream_order(const json& spec) {
  StreamOrder order;
  if (const auto texts = spec.find("texts"); texts != spec.end() && texts->is_array())
    for (const auto& text : *texts)
      if (text.is_string()) order.texts.push_back(text.get<std::string>());
  order.delay = std::chrono::milliseconds(spec.value("delayMs", 0));
  order.cut = spec.value("cut", std::size_t{0});
  order.stamped = spec.value("stamped", false);
  // Members left out keep the defaults of StreamError, so "error": {} still orders a failure, with
  // code 500 and type server_error.
  if (const auto error = spec.find("error"); error != spec.end() && error->is_object()) {
    wire::StreamError failure;
    failure.code = error->value("code", failure.code);
    failure.type = error->value("type", failure.type);
    failure.message = error->value("message", failure.message);
    order.error = failure;
  }
  return order;
}

// Gates of the held streams, per fake, until released.
struct Holds {
  std::mutex mutex;
  std::map<std::string, std::vector<std::shared_ptr<FakeGate>>> gates;
};

}  // namespace

void serve_control(FakeServer& control, std::map<std::string, ControlledFake> fakes) {
  // The handlers share this map and it stays const, so the pointers that find returns hold for as
  // long as a handler lives.
  auto shared = std::make_shared<const std::map<std::string, ControlledFake>>(std::move(fakes));
  const auto find = [shared](const FakeRequest& request, std::string_view prefix) {
    const auto it = shared->find(request.path.substr(prefix.size()));
    return it == shared->end() ? nullptr : &it->second;
  };

  control.route_prefix("GET", "/requests/", [find](const FakeRequest& request) {
    const auto* fake = find(request, "/requests/");
    if (!fake) return FakeResponse::json(404, R"({"error":"no such fake"})");
    json list = json::array();
    for (const auto& seen : fake->server.get().requests()) list.push_back(recorded(seen));
    return FakeResponse::json(200, list.dump());
  });

  auto holds = std::make_shared<Holds>();
  control.route_prefix("POST", "/release/", [find, holds](const FakeRequest& request) {
    if (!find(request, "/release/")) return FakeResponse::json(404, R"({"error":"no such fake"})");
    std::vector<std::shared_ptr<FakeGate>> gates;
    {
      std::lock_guard lock(holds->mutex);
      // Taking the gates out empties the entry, so a second release answers 0. The 9 is the length
      // of "/release/".
      gates.swap(holds->gates[request.path.substr(9)]);
    }
    for (auto& gate : gates) gate->open();
    return FakeResponse::json(200, json{{"released", gates.size()}}.dump());
  });

  control.route_prefix("POST", "/script/", [find, holds](const FakeRequest& request) {
    const auto* fake = find(request, "/script/");
    if (!fake) return FakeResponse::json(404, R"({"error":"no such fake"})");
    const auto order = json::parse(request.body, nullptr, false);
    if (order.is_object() && order.contains("stream") && order["stream"].is_object()) {
      auto stream = stream_order(order["stream"]);
      if (order["stream"].value("hold", false)) {
        stream.hold_last = std::make_shared<FakeGate>();
        std::lock_guard lock(holds->mutex);
        // Stored before the move below, which takes the pointer out of stream; 8 is the length of
        // "/script/".
        holds->gates[request.path.substr(8)].push_back(stream.hold_last);
      }
      fake->script.get().push_stream(std::move(stream));
      return FakeResponse::json(200, R"({"queued":true})");
    }
    // Text that did not parse is no object and ends here too; a missing status is fine, as
    // scripted falls back to 200.
    if (!order.is_object() || (order.contains("status") && !order["status"].is_number_integer()))
      return FakeResponse::json(400, R"({"error":"expected {\"status\": int, \"body\": ...}"})");
    fake->script.get().push(scripted(order));
    return FakeResponse::json(200, R"({"queued":true})");
  });
}

}  // namespace glimmet::fakes
