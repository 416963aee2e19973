/*
 * Plays the weather, geocoding, place search and map query services with answers worked out from
 * the request. Each constructor registers handlers that hand out a queued scripted answer first,
 * and otherwise read the parameters and build JSON from small constant tables and simple
 * arithmetic. Bad coordinates, a bad viewbox or an unusable map query give a 400. The forecast
 * depends on the clock as well, while the other default answers are the same for the same request.
 * The two weather routes have a script each, but place search and reverse lookup share one.
 */
#include "tests/fakes/place_services.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <regex>
#include <set>

#include "core/text.hpp"
#include "tests/fakes/cors.hpp"
#include "tests/fakes/form_fields.hpp"

namespace glimmet::fakes {
using nlohmann::json;

namespace {

// Accepts text only if the whole of it is one finite number, so callers must test the result
// before using it. "12abc" fails because parsing stops at the "a", and "nan", "inf" or a value too
// large for a double fail the isfinite test.
std::optional<double> number(const std::string& text) {
  // strtod would read empty text as 0 and stop at its end, so a missing parameter would pass for a
  // valid coordinate 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == nullptr || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Nominatim and Overpass write coordinates with seven decimals.
std::string coordinate_text(double degrees) {
  // "-122.4193286" takes 12 characters, so map coordinates fit easily; snprintf cuts a longer
  // number to 31. The result is text, so coordinates appear in the JSON as strings and not as
  // numbers.
  char text[32];
  std::snprintf(text, sizeof text, "%.7f", degrees);
  return text;
}

// ---- Open-Meteo ----------------------------------------------------------

struct City {
  const char* name;
  const char* admin1;  // empty when the service gives none
  const char* country;
  double latitude;
  double longitude;
};

// The geocoding route derives each id from the position in this list, so a new city belongs at the
// end if the present ids are to stay.
constexpr City kCities[] = {
    {"Paris", "Île-de-France", "France", 48.85341, 2.3488},
    {"Tokyo", "Tokyo", "Japan", 35.6895, 139.69171},
    {"London", "England", "United Kingdom", 51.50853, -0.12574},
    {"San Francisco", "California", "United States", 37.77493, -122.41942},
    {"Reykjavik", "Capital Region", "Iceland", 64.13548, -21.89541},
    {"Singapore", "", "Singapore", 1.28967, 103.85007},
};

// Expects a time that already includes the place's offset. gmtime_r then adds no zone of its own;
// localtime_r would shift it again by the host's. The formatted text must be shorter than 32
// characters, or strftime leaves the buffer unspecified.
std::string format_local(std::time_t local, const char* pattern) {
  std::tm parts{};
  gmtime_r(&local, &parts);
  char text[32];
  std::strftime(text, sizeof text, pattern, &parts);
  return text;
}

// The WMO codes the fake cycles through, one per coordinate cell.
constexpr int kCodes[] = {0, 2, 45, 53, 63, 73, 95, 3};

// Absolute values keep the index from going negative, so the shift must not be negative either.
// For Paris, 48.85 + 2.35 gives cell 51, and 51 % 8 = 3 picks code 53; a shift of 1 moves on to
// 63.
int code_for(double latitude, double longitude, int shift) {
  const int cell = static_cast<int>(std::floor(std::fabs(latitude) + std::fabs(longitude))) + shift;
  return kCodes[cell % static_cast<int>(std::size(kCodes))];
}

}  // namespace

// Takes the time as an argument and reads no clock, so equal arguments give an equal forecast that
// a test can work out for itself.
json FakeOpenMeteo::forecast_for(double latitude, double longitude, std::time_t now) {
  // Solar time stands in for the place's zone: one hour per 15 degrees.
  const int offset = static_cast<int>(std::lround(longitude / 15.0)) * 3600;
  const std::time_t local = now + offset;
  // Cuts off the part of the day already gone. This holds for times from 1970 on; for a negative
  // time the remainder is negative too, and the result would be the following midnight.
  const std::time_t midnight = local - local % 86400;
  // 20 degrees at the equator and one less for each 5 degrees of latitude either way, so 2 at the
  // poles. The other temperatures are offsets from this.
  const double base = 20.0 - std::fabs(latitude) / 5.0;

  json hourly_time = json::array(), hourly_temp = json::array(), hourly_code = json::array(),
       hourly_rain = json::array();
  // The 168 entries start at local midnight and not at the present hour, so a reader has to skip
  // the hours already past.
  for (int hour = 0; hour < 7 * 24; ++hour) {
    hourly_time.push_back(format_local(midnight + hour * 3600, "%Y-%m-%dT%H:00"));
    // The temperature names its local hour, so a reader can tell which hour is first.
    hourly_temp.push_back(base + hour % 24 / 10.0);
    // The code changes every six hours and, with eight codes, repeats after 48.
    hourly_code.push_back(code_for(latitude, longitude, hour / 6));
    // Stays within 0 to 99: hour 14 gives 98, and hour 15 gives 105 % 100 = 5.
    hourly_rain.push_back((hour * 7) % 100);
  }
  json days = json::array(), day_code = json::array(), day_max = json::array(),
       day_min = json::array(), sunrise = json::array(), sunset = json::array(),
       rain_max = json::array();
  for (int day = 0; day < 7; ++day) {
    const auto date = format_local(midnight + day * 86400, "%Y-%m-%d");
    days.push_back(date);
    // Counted per day and not taken from the hourly codes: day 1 uses shift 1, while its first
    // hour uses shift 4. They agree at midnight of day 0.
    day_code.push_back(code_for(latitude, longitude, day));
    // The highs rise and the lows fall by a degree a day, so no two days look alike: the spread is
    // 8 degrees on day 0 and 20 on day 6.
    day_max.push_back(base + 4.4 + day);
    day_min.push_back(base - 3.6 - day);
    sunrise.push_back(date + "T07:04");
    sunset.push_back(date + "T17:45");
    rain_max.push_back(10 * day + 5);
  }
  // The zone name stays GMT for every place, so the shift shows only in utc_offset_seconds. The
  // current time is rounded down to the quarter hour, 14:37 becoming 14:30, to fit the interval of
  // 900 seconds.
  return {
      {"latitude", latitude},
      {"longitude", longitude},
      {"generationtime_ms", 0.05},
      {"utc_offset_seconds", offset},
      {"timezone", "GMT"},
      {"timezone_abbreviation", "GMT"},
      {"elevation", 35.0},
      {"current_units", {{"time", "iso8601"}, {"temperature_2m", "°C"}}},
      {"current",
       {{"time", format_local(local - local % 900, "%Y-%m-%dT%H:%M")},
        {"interval", 900},
        {"temperature_2m", base + 0.4},
        {"relative_humidity_2m", 71},
        {"apparent_temperature", base - 1.6},
        {"precipitation", 0.0},
        {"weather_code", code_for(latitude, longitude, 0)},
        {"wind_speed_10m", 14.8}}},
      {"hourly_units", {{"time", "iso8601"}, {"temperature_2m", "°C"}}},
      {"hourly",
       {{"time", hourly_time},
        {"temperature_2m", hourly_temp},
        {"weather_code", hourly_code},
        {"precipitation_probability", hourly_rain}}},
      {"daily_units", {{"time", "iso8601"}}},
      {"daily",
       {{"time", days},
        {"weather_code", day_code},
        {"temperature_2m_max", day_max},
        {"temperature_2m_min", day_min},
        {"sunrise", sunrise},
        {"sunset", sunset},
        {"precipitation_probability_max", rain_max}}},
  };
}

// Port 0 asks the system for a free port, so several fakes can run side by side.
FakeOpenMeteo::FakeOpenMeteo() : FakeOpenMeteo("127.0.0.1", 0) {}

FakeOpenMeteo::FakeOpenMeteo(const std::string& address, unsigned short port)
    : server_(address, port) {
  serve_with_cors(server_, "GET", "/v1/forecast", [this](const FakeRequest& request) {
    if (auto scripted = forecast_script_.next()) return *scripted;
    const auto latitude = number(query_value(request.target, "latitude"));
    const auto longitude = number(query_value(request.target, "longitude"));
    // The presence tests must come before the range tests, which dereference the values. Missing,
    // unreadable and out-of-range input all get the same answer, whichever coordinate is wrong.
    if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180)
      return FakeResponse::json(
          400, R"({"error":true,"reason":"Latitude must be in range of -90 to 90°."})");
    return FakeResponse::json(200, forecast_for(*latitude, *longitude, std::time(nullptr)).dump());
  });
  serve_with_cors(server_, "GET", "/v1/search", [this](const FakeRequest& request) {
    if (auto scripted = geocoding_script_.next()) return *scripted;
    // The whole name has to match, apart from case: "paris" finds Paris, "par" finds nothing.
    const auto name = core::ascii_lower(query_value(request.target, "name"));
    json results = json::array();
    int id = 2988506;
    for (const auto& city : kCities) {
      // Counted before the filter, so a city's id does not depend on the query: Paris is always
      // 2988507 and Tokyo 2988508.
      ++id;
      if (core::ascii_lower(city.name) != name) continue;
      json result = {{"id", id},
                     {"name", city.name},
                     {"latitude", city.latitude},
                     {"longitude", city.longitude},
                     {"country", city.country},
                     {"feature_code", "PPLC"}};
      if (*city.admin1) result["admin1"] = city.admin1;
      results.push_back(std::move(result));
    }
    // The real service leaves `results` out when nothing matches.
    json answer = {{"generationtime_ms", 0.4}};
    if (!results.empty()) answer["results"] = std::move(results);
    return FakeResponse::json(200, answer.dump());
  });
}

// ---- Nominatim -------------------------------------------------------------

namespace {

// The names must be lower case because the query is lowered before it is compared with them. The
// address holds whichever parts the place has, so its keys differ from row to row.
struct Landmark {
  std::vector<const char*> names;  // lower-case queries that find it
  double lat;
  double lon;
  const char* display_name;
  const char* cls;
  const char* type;
  json address;
};

const std::vector<Landmark>& landmarks() {
  static const std::vector<Landmark> table = {
      {{"louvre", "the louvre", "musée du louvre", "louvre museum"},
       48.8611473,
       2.3380277,
       "Musée du Louvre, Rue de Rivoli, Quartier du Palais Royal, 1er Arrondissement, Paris, "
       "Île-de-France, France métropolitaine, 75001, France",
       "tourism",
       "museum",
       {{"tourism", "Musée du Louvre"},
        {"road", "Rue de Rivoli"},
        {"quarter", "Quartier du Palais Royal"},
        {"city", "Paris"},
        {"state", "Île-de-France"},
        {"postcode", "75001"},
        {"country", "France"}}},
      {{"eiffel tower", "the eiffel tower", "tour eiffel"},
       48.8582599,
       2.2945006,
       "Tour Eiffel, 5, Avenue Anatole France, Quartier du Gros-Caillou, 7e Arrondissement, "
       "Paris, Île-de-France, France métropolitaine, 75007, France",
       "man_made",
       "tower",
       {{"road", "Avenue Anatole France"},
        {"quarter", "Quartier du Gros-Caillou"},
        {"city", "Paris"},
        {"state", "Île-de-France"},
        {"postcode", "75007"},
        {"country", "France"}}},
      {{"paris"},
       48.8588897,
       2.3200410,
       "Paris, Île-de-France, France métropolitaine, France",
       "boundary",
       "administrative",
       {{"city", "Paris"}, {"state", "Île-de-France"}, {"country", "France"}}},
      {{"san francisco, ca", "san francisco"},
       37.7792588,
       -122.4193286,
       "San Francisco, California, United States",
       "boundary",
       "administrative",
       {{"city", "San Francisco"}, {"state", "California"}, {"country", "United States"}}},
      {{"tokyo"},
       35.6768601,
       139.7638947,
       "Tokyo, Japan",
       "boundary",
       "administrative",
       {{"city", "Tokyo"}, {"country", "Japan"}}},
  };
  return table;
}

json place_json(long osm_id, double lat, double lon, const std::string& display_name,
                const std::string& cls, const std::string& type, const json& address,
                bool with_address) {
  // The bounding box is given as south, north, west, east, each 0.001 degrees from the point. The
  // place id follows from the OSM id, 7000 giving 107000, so distinct OSM ids are enough to keep
  // both apart.
  json place = {{"place_id", 100000 + osm_id},
                {"licence", "Data © OpenStreetMap contributors, ODbL 1.0."},
                {"osm_type", "node"},
                {"osm_id", osm_id},
                {"lat", coordinate_text(lat)},
                {"lon", coordinate_text(lon)},
                {"class", cls},
                {"type", type},
                {"display_name", display_name},
                {"boundingbox",
                 {coordinate_text(lat - 0.001), coordinate_text(lat + 0.001),
                  coordinate_text(lon - 0.001), coordinate_text(lon + 0.001)}}};
  if (with_address) place["address"] = address;
  return place;
}

// "west,north,east,south" (any order of corners, as the service accepts).
std::optional<std::array<double, 4>> viewbox(const std::string& text) {
  std::array<double, 4> box{};
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const auto comma = text.find(',', start);
    // The first three numbers must be followed by a comma and the fourth must not. "1,2,3"
    // therefore fails at the third number and "1,2,3,4,5" at the fourth.
    if ((i < 3) == (comma == std::string::npos)) return std::nullopt;
    // For the last number comma is npos, so the length is huge and substr stops at the end of the
    // text. An empty part is refused by number().
    const auto value = number(text.substr(start, comma - start));
    if (!value) return std::nullopt;
    box[i] = *value;
    start = comma + 1;
  }
  return box;
}

}  // namespace

FakeNominatim::FakeNominatim() : FakeNominatim("127.0.0.1", 0) {}

FakeNominatim::FakeNominatim(const std::string& address, unsigned short port)
    : ScriptedFake({}, address, port) {
  serve_with_cors(server_, "GET", "/search", [this](const FakeRequest& request) {
    if (auto scripted = script_.next()) return *scripted;
    const auto& target = request.target;
    const bool details = query_value(target, "addressdetails") == "1";
    auto q = core::ascii_lower(query_value(target, "q"));
    // A structured query names the place in "city" instead of "q"; the rest of the handler treats
    // both alike.
    if (q.empty()) q = core::ascii_lower(query_value(target, "city"));
    json results = json::array();

    if (query_value(target, "bounded") == "1") {
      const auto box = viewbox(query_value(target, "viewbox"));
      if (!box) return FakeResponse::json(400, R"({"error":{"code":400,"message":"Bad viewbox"}})");
      // Positions 0 and 2 are longitudes, 1 and 3 latitudes. Sorting each pair is what allows the
      // corners in either order.
      const double west = std::min((*box)[0], (*box)[2]), east = std::max((*box)[0], (*box)[2]);
      const double south = std::min((*box)[1], (*box)[3]), north = std::max((*box)[1], (*box)[3]);
      const double lat = (south + north) / 2, lon = (west + east) / 2;
      // Two places of the kind asked for inside the box, and one outside it
      // that a careful reader drops.
      for (int i = 0; i < 3; ++i) {
        // The third spot lies a full box height above the centre, so half a height beyond the
        // northern edge. For latitudes 48.85 to 48.87 the spots are at 48.864, 48.868 and 48.88.
        // The first two stay inside only if the box is more than 0.016 degrees high and 0.008
        // wide.
        const double offset = i == 2 ? (north - south) : 0.004 * (i + 1);
        const std::string name = q + " spot " + std::to_string(i + 1);
        results.push_back(place_json(
            9000 + i, lat + offset, lon + offset / 2,
            name + ", Rue de Test, Quartier Test, Testville, Test Region, 00000, Testland",
            "amenity", q, json{{"city", "Testville"}}, details));
      }
      return FakeResponse::json(200, results.dump());
    }

    const auto postcode = query_value(target, "postalcode");
    for (const auto& landmark : landmarks()) {
      // The test for an empty postcode is needed because Paris, San Francisco and Tokyo have none
      // in their address. Without it, an unknown name sent with no postcode would match Paris.
      const bool found =
          std::find(landmark.names.begin(), landmark.names.end(), q) != landmark.names.end() ||
          (!postcode.empty() && landmark.address.value("postcode", "") == postcode);
      if (!found) continue;
      results.push_back(place_json(static_cast<long>(results.size()) + 7000, landmark.lat,
                                   landmark.lon, landmark.display_name, landmark.cls, landmark.type,
                                   landmark.address, details));
      // The first hit ends the search, so there is at most one result and its OSM id is 7000.
      break;
    }
    return FakeResponse::json(200, results.dump());
  });

  // A queued answer goes to whichever of this route and /search is called next, so a test that
  // scripts both has to queue in the order of the calls.
  serve_with_cors(server_, "GET", "/reverse", [this](const FakeRequest& request) {
    if (auto scripted = script_.next()) return *scripted;
    const auto lat = number(query_value(request.target, "lat"));
    const auto lon = number(query_value(request.target, "lon"));
    if (!lat || !lon)
      return FakeResponse::json(
          400, R"({"error":{"code":400,"message":"Parameter lat/lon must be a number"}})");
    const bool details = query_value(request.target, "addressdetails") == "1";
    // Anything near Paris is the Rue de Rivoli; elsewhere a made-up street.
    const bool paris = std::fabs(*lat - 48.86) < 0.2 && std::fabs(*lon - 2.34) < 0.3;
    const json address = paris ? json{{"road", "Rue de Rivoli"},
                                      {"quarter", "Quartier des Halles"},
                                      {"suburb", "Paris 1er Arrondissement"},
                                      {"city", "Paris"},
                                      {"state", "Île-de-France"},
                                      {"postcode", "75001"},
                                      {"country", "France"}}
                               : json{{"road", "Test Street"},
                                      {"town", "Testville"},
                                      {"county", "Test County"},
                                      {"postcode", "00000"},
                                      {"country", "Testland"}};
    const std::string display =
        paris ? "Rue de Rivoli, Quartier des Halles, Paris 1er Arrondissement, Paris, "
                "Île-de-France, France métropolitaine, 75001, France"
              : "Test Street, Testville, Test County, 00000, Testland";
    // The coordinates sent back are those of the request, not those of a street.
    return FakeResponse::json(
        200,
        place_json(8000, *lat, *lon, display, "highway", "residential", address, details).dump());
  });
}

// ---- Overpass --------------------------------------------------------------

namespace {

// Tag values the fake knows places for; any other value finds nothing.
const std::set<std::string>& known_values() {
  static const std::set<std::string> values = {
      "cafe",     "coffee", "pharmacy", "restaurant",  "park",        "hospital",
      "hotel",    "fuel",   "atm",      "supermarket", "convenience", "grocery",
      "tea_room", "tea",    "car",      "museum",      "bank",        "library"};
  return values;
}

// Turns a tag value into a label: "tea_room" becomes "Tea room". The cast is needed because
// toupper is undefined for negative char values.
std::string title(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

FakeOverpass::FakeOverpass() : FakeOverpass("127.0.0.1", 0) {}

FakeOverpass::FakeOverpass(const std::string& address, unsigned short port)
    : ScriptedFake({}, address, port) {
  serve_with_cors(server_, "POST", "/api/interpreter", [this](const FakeRequest& request) {
    if (auto scripted = script_.next()) return *scripted;
    const auto query = form_value(request.body, "data");
    // Captures radius, latitude and longitude. Only the last two are used, so places are returned
    // at fixed distances even if the radius is smaller.
    static const std::regex around(
        R"(\(around:(\d+(?:\.\d+)?),(-?\d+(?:\.\d+)?),(-?\d+(?:\.\d+)?)\))");
    // The pattern itself contains a bracket followed by a quote, which would end a plain raw
    // string; the "re" delimiter prevents that.
    static const std::regex tag(R"re(\["([^"]+)"="([^"]+)"\])re");
    std::smatch circle;
    // Only the first circle in the query counts, and its centre serves all the tags.
    if (query.rfind("[out:json]", 0) != 0 || !std::regex_search(query, circle, around))
      return FakeResponse{400,
                          {{"Content-Type", "text/html; charset=utf-8"}},
                          "<p><strong style=\"color:#FF0000\">Error</strong>: line 1: parse "
                          "error: Unknown type</p>"};
    const double lat = std::stod(circle[2]), lon = std::stod(circle[3]);

    json elements = json::array();
    std::set<std::string> seen;
    long id = 1000;
    for (auto it = std::sregex_iterator(query.begin(), query.end(), tag);
         it != std::sregex_iterator(); ++it) {
      const std::string key = (*it)[1], value = (*it)[2];
      // The insert runs first, so a tag repeated for nodes and ways is answered once, while an
      // unknown value still counts towards the step. For cafe, an unknown value and museum, the
      // steps are 0.002, none and 0.006. The key is not checked, only the value.
      if (!seen.insert(key + "=" + value).second || !known_values().count(value)) continue;
      // With a step of 0.002 the three places lie 0.002, 0.004 and 0.006 degrees from the centre
      // on each axis, each in its own direction. Another tag gets a larger step, so its places do
      // not fall on these.
      const double step = 0.002 * static_cast<double>(seen.size());
      // A named node with an address, a way with its centre, and a node known
      // only by its brand; farther from the centre in that order.
      elements.push_back({{"type", "node"},
                          {"id", ++id},
                          {"lat", lat + step},
                          {"lon", lon + step},
                          {"tags",
                           {{key, value},
                            {"name", title(value) + " Central"},
                            {"addr:housenumber", "12"},
                            {"addr:street", "Rue de Test"},
                            {"addr:city", "Testville"}}}});
      // A way has no coordinates of its own here, only a centre, so a reader looking just for
      // "lat" and "lon" would miss it.
      elements.push_back({{"type", "way"},
                          {"id", ++id},
                          {"center", {{"lat", lat + 2 * step}, {"lon", lon - 2 * step}}},
                          {"tags", {{key, value}, {"name", title(value) + " Corner"}}}});
      elements.push_back({{"type", "node"},
                          {"id", ++id},
                          {"lat", lat - 3 * step},
                          {"lon", lon + 3 * step},
                          {"tags", {{key, value}, {"brand", title(value) + "Co"}}}});
    }
    // Without a known tag the elements are an empty array and the status is still 200, so finding
    // nothing differs from a refused query.
    return FakeResponse::json(200, json{{"version", 0.6},
                                        {"generator", "Overpass API 0.7.62 (fake)"},
                                        {"osm3s",
                                         {{"timestamp_osm_base", "2026-01-05T12:00:00Z"},
                                          {"copyright",
                                           "The data included in this document is "
                                           "from www.openstreetmap.org."}}},
                                        {"elements", elements}}
                                       .dump());
  });
}

}  // namespace glimmet::fakes
