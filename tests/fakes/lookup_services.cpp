/*
 * Serves a film look-up and a route look-up that check the key first, then use up a scripted
 * answer if one is waiting, and otherwise build a default from the query. A request with a wrong
 * key therefore leaves the script untouched.
 */
#include "tests/fakes/lookup_services.hpp"

#include "tests/fakes/form_fields.hpp"

namespace glimmet::fakes {
using nlohmann::json;

FakeOmdb::FakeOmdb(std::string key) : key_(std::move(key)) {
  // The handler reads key_ and script_ through this. Both are declared before server_, so they are
  // built before it and destroyed after it.
  server_.route("GET", "/", [this](const FakeRequest& request) {
    if (query_value(request.target, "apikey") != key_)
      return FakeResponse::json(401, R"({"Response":"False","Error":"Invalid API key!"})");
    if (auto scripted = script_.next()) return *scripted;
    const auto title = query_value(request.target, "t");
    if (title == "Nothing Like This")
      return FakeResponse::json(200, R"({"Response":"False","Error":"Movie not found!"})");
    // The title is echoed and the other film data stay fixed, except that plot=full selects the
    // long text.
    return FakeResponse::json(
        200, json{{"Title", title.empty() ? "Alien" : title},
                  {"Year", "1979"},
                  {"imdbID", "tt0078748"},
                  {"Plot", query_value(request.target, "plot") == "full" ? "A long plot."
                                                                         : "A short plot."},
                  {"Response", "True"}}
                 .dump());
  });
}

json FakeOpenRouteService::summary_for(const std::string& start, const std::string& end) {
  // Not geography: a deterministic function of both points, longitude first.
  const auto comma_s = start.find(','), comma_e = end.find(',');
  // Start "2,48" and end "3,49" give a distance of 2000 + 4800 + 30 + 49 = 6879 and a duration of
  // 2 - 48 + 3 - 49 = -92. The unequal weights make a swapped pair show up in the distance.
  const double lon1 = std::stod(start.substr(0, comma_s)),
               lat1 = std::stod(start.substr(comma_s + 1));
  const double lon2 = std::stod(end.substr(0, comma_e)), lat2 = std::stod(end.substr(comma_e + 1));
  return {{"distance", 1000 * lon1 + 100 * lat1 + 10 * lon2 + lat2},
          {"duration", lon1 - lat1 + lon2 - lat2}};
}

FakeOpenRouteService::FakeOpenRouteService(std::string key) : key_(std::move(key)) {
  server_.route_prefix("GET", "/v2/directions/", [this](const FakeRequest& request) {
    if (request.header("Authorization") != key_)
      return FakeResponse::json(403, R"({"error":"Access to this API has been disallowed"})");
    if (auto scripted = script_.next()) return *scripted;
    const auto start = query_value(request.target, "start");
    const auto end = query_value(request.target, "end");
    json summary;
    try {
      // std::stod throws on text with no leading number, such as a missing parameter, and on
      // overflow. The catch turns both into a 400.
      summary = summary_for(start, end);
    } catch (const std::exception&) {
      return FakeResponse::json(
          400,
          R"({"error":{"code":2003,"message":"Parameter 'start' has incorrect value or format."}})");
    }
    return FakeResponse{
        200,
        {{"Content-Type", "application/geo+json;charset=UTF-8"}},
        json{{"type", "FeatureCollection"},
             {"features",
              {{{"type", "Feature"},
                {"properties", {{"summary", summary}, {"segments", json::array()}}},
                {"geometry", {{"type", "LineString"}, {"coordinates", json::array()}}}}}}}
            .dump()};
  });
}

}  // namespace glimmet::fakes
