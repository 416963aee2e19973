/*
 * Lets another process read a fake's recorded requests and queue its next answers, with the fake
 * named by the rest of the path after the route's prefix. Both handlers share one name table that
 * does not change after registration, but the servers and scripts in it are held by reference and
 * must outlive the control server's use of them.
 */
#include "tests/fakes/control_endpoint.hpp"

#include <memory>

namespace glimmet::fakes {
using nlohmann::json;

namespace {

json recorded(const FakeRequest& request) {
  json headers = json::object();
  // Names become object keys, so a header sent twice keeps its last value.
  for (const auto& [name, value] : request.headers) headers[name] = value;
  // A body that is not JSON is handed back as its text.
  auto body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) body = request.body;
  return {{"method", request.method},
          {"path", request.path},
          {"target", request.target},
          {"headers", std::move(headers)},
          {"body", std::move(body)}};
}

// {"status":503,"body":{"a":1}} answers 503 with the text {"a":1}. A string body is sent as it is,
// without JSON quotes, and a missing body is sent as null.
FakeResponse scripted(const json& order) {
  const auto& body = order.contains("body") ? order["body"] : json(nullptr);
  return FakeResponse::json(order.value("status", 200),
                            body.is_string() ? body.get<std::string>() : body.dump());
}

}  // namespace

void serve_control(FakeServer& control, std::map<std::string, ControlledFake> fakes) {
  // Handlers are copied on every dispatch; the shared pointer keeps those copies cheap and the
  // table alive after this function returns.
  auto shared = std::make_shared<const std::map<std::string, ControlledFake>>(std::move(fakes));
  const auto find = [shared](const FakeRequest& request, std::string_view prefix) {
    // The route has already matched the prefix, so "/script/speech" less its 8 characters looks up
    // "speech".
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

  control.route_prefix("POST", "/script/", [find](const FakeRequest& request) {
    const auto* fake = find(request, "/script/");
    if (!fake) return FakeResponse::json(404, R"({"error":"no such fake"})");
    const auto order = json::parse(request.body, nullptr, false);
    if (!order.is_object() || (order.contains("status") && !order["status"].is_number_integer()))
      return FakeResponse::json(400, R"({"error":"expected {\"status\": int, \"body\": ...}"})");
    fake->script.get().push(scripted(order));
    return FakeResponse::json(200, R"({"queued":true})");
  });
}

}  // namespace glimmet::fakes
