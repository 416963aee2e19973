// POST /api/openrouteservice/route: distance and duration between two points.
#include <spdlog/spdlog.h>

#include <cmath>

#include "core/env.hpp"
#include "core/net/url.hpp"
#include "server/common/json_fields.hpp"
#include "server/common/settings.hpp"
#include "server/lookups/lookups.hpp"

namespace glimmet::server {
namespace {

// Takes JSON numbers only, with both limits included: for a latitude 90 passes, while 90.5 and the
// string "45" give nullopt.
std::optional<double> coordinate(const nlohmann::json& body, std::string_view name, double limit) {
  const auto* value = field(body, name);
  if (!value || !value->is_number()) return std::nullopt;
  const double degrees = value->get<double>();
  if (!std::isfinite(degrees) || degrees < -limit || degrees > limit) return std::nullopt;
  return degrees;
}

// A closed list: the result becomes part of the URL path, so the caller's own text never gets
// there.
std::optional<std::string> profile_for(const std::string& mode) {
  if (mode == "driving") return "driving-car";
  if (mode == "bicycle") return "cycling-regular";
  if (mode == "foot") return "foot-walking";
  return std::nullopt;
}

// Shortest text that reads back as the same number.
std::string number_text(double value) { return nlohmann::json(value).dump(); }

}  // namespace

net::awaitable<ApiResponse> route_summary(ApiRequest& request, ServiceContext& context) {
  const auto key = core::env_trimmed("OPENROUTESERVICE_API_KEY");
  if (!key) co_return ApiResponse::json(503, {{"error", "ROUTING_SERVICE_UNAVAILABLE"}});

  const auto& body = request.body;
  // Zero is a valid coordinate; the check below tests whether each optional holds a value, not the
  // number itself.
  const auto start_lat = coordinate(body, "startLat", 90);
  const auto start_lon = coordinate(body, "startLon", 180);
  const auto end_lat = coordinate(body, "endLat", 90);
  const auto end_lon = coordinate(body, "endLon", 180);
  if (!start_lat || !start_lon || !end_lat || !end_lon)
    co_return ApiResponse::json(400, {{"error", "INVALID_ROUTE_COORDINATES"}});
  // A missing mode becomes the empty string, which matches no profile and ends in the same 400 as
  // an unknown one.
  const auto profile = profile_for(string_field(body, "mode").value_or(""));
  if (!profile) co_return ApiResponse::json(400, {{"error", "INVALID_ROUTE_MODE"}});

  net::HttpRequest call;
  // The service expects longitude before latitude, the reverse of the order read above: startLat
  // 52.5 and startLon 13.4 are sent as 13.4,52.5.
  call.url = settings::openrouteservice_base() + "/v2/directions/" + *profile +
             "?start=" + net::url_encode(number_text(*start_lon) + "," + number_text(*start_lat)) +
             "&end=" + net::url_encode(number_text(*end_lon) + "," + number_text(*end_lat));
  call.headers.emplace_back("Authorization", *key);
  call.headers.emplace_back("Accept", "application/json, application/geo+json");
  call.timeout = std::chrono::seconds(12);
  call.max_response_bytes = 8u << 20;
  auto outcome = co_await context.http.send(std::move(call));

  // One answer for a transport error, a bad status and a reply of the wrong shape; the caller
  // can't tell them apart.
  const auto failed = [] { return ApiResponse::json(502, {{"error", "ROUTING_SERVICE_FAILED"}}); };
  if (!outcome || !outcome->success()) {
    spdlog::warn("Route look-up failed: {}",
                 outcome ? std::to_string(outcome->status) : outcome.error().message);
    co_return failed();
  }
  const auto parsed = nlohmann::json::parse(outcome->body, nullptr, false);
  const auto* features = field(parsed, "features");
  if (!features || !features->is_array() || features->empty()) co_return failed();
  // Walks features[0].properties.summary one level at a time, passing null along once a level is
  // missing, so a single test at the end covers them all. The pointers refer into parsed, which
  // must stay alive until the reply is built.
  const auto* properties = field((*features)[0], "properties");
  const auto* summary = properties ? field(*properties, "summary") : nullptr;
  const auto* distance = summary ? field(*summary, "distance") : nullptr;
  const auto* duration = summary ? field(*summary, "duration") : nullptr;
  if (!distance || !duration || !distance->is_number() || !duration->is_number())
    co_return failed();
  co_return ApiResponse::json(200, {{"distance", *distance}, {"duration", *duration}});
}

}  // namespace glimmet::server
