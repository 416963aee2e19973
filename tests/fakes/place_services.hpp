#pragma once
// Loopback stand-ins for the place services the browser calls itself:
// Open-Meteo's forecast and geocoding, OpenStreetMap's Nominatim and the
// Overpass interpreter. Each answers CORS as the real one does (any origin,
// preflights included), so a page on another origin can read its answers.
// A scripted answer (Script) replaces the next default one: a test queues
// the failures it needs (a 500, an answer without `hourly`, a 429, ...).

#include <nlohmann/json.hpp>
#include <string>

#include "tests/fakes/ai_providers.hpp"
#include "tests/fakes/fake_server.hpp"

namespace glimmet::fakes {

// GET /v1/forecast (current, hourly and daily blocks for any coordinates,
// times local to the place) and GET /v1/search (a small table of cities;
// no `results` key for any other name), on one server with a script each.
class FakeOpenMeteo {
 public:
  FakeOpenMeteo();
  // At a fixed loopback address and port (see FakeServer).
  FakeOpenMeteo(const std::string& address, unsigned short port);
  std::string base_url() const { return server_.base_url(); }
  FakeServer& server() { return server_; }
  Script& forecast_script() { return forecast_script_; }
  Script& geocoding_script() { return geocoding_script_; }
  // The forecast answer for these coordinates at this UTC time.
  static nlohmann::json forecast_for(double latitude, double longitude, std::time_t now);

 private:
  Script forecast_script_;
  Script geocoding_script_;
  FakeServer server_;
};

// GET /search (free text `q`, or `postalcode` / `city`; with `viewbox` and
// `bounded=1` places of that kind inside the box) and GET /reverse. Coordinates
// are strings, as the real service writes them.
class FakeNominatim : public ScriptedFake {
 public:
  FakeNominatim();
  // At a fixed loopback address and port (see FakeServer).
  FakeNominatim(const std::string& address, unsigned short port);
  std::string base_url() const { return server_.base_url(); }
};

// POST /api/interpreter with the form field `data`: reads the query's
// `around:` circle and tag filters and answers a few elements of each known
// tag around the centre (nodes with lat/lon, ways with a `center`).
class FakeOverpass : public ScriptedFake {
 public:
  FakeOverpass();
  // At a fixed loopback address and port (see FakeServer).
  FakeOverpass(const std::string& address, unsigned short port);
  std::string base_url() const { return server_.base_url(); }
};

}  // namespace glimmet::fakes
