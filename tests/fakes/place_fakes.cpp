/*
 * Groups the place fakes for a program outside this process: each is registered by name with the
 * control endpoint, and the addresses are printed as settings. Open-Meteo has two names, one
 * server with a script for each path.
 */
#include "tests/fakes/place_fakes.hpp"

#include "tests/fakes/control_endpoint.hpp"

namespace glimmet::fakes {
namespace {

// The route fake demands this key and print_settings() hands it out, so both must use the same
// constant.
constexpr const char* kRouteKey = "fake-openrouteservice-key";

}  // namespace

PlaceFakes::PlaceFakes() : route_(kRouteKey) {
  serve_control(
      control_,
      {
          {"open-meteo-forecast", {open_meteo_.server(), open_meteo_.forecast_script()}},
          {"open-meteo-geocoding", {open_meteo_.server(), open_meteo_.geocoding_script()}},
          {"nominatim", {nominatim_.server(), nominatim_.script()}},
          {"overpass", {overpass_.server(), overpass_.script()}},
          {"openrouteservice", {route_.server(), route_.script()}},
      });
}

void PlaceFakes::print_settings(std::ostream& out) const {
  out << "OPEN_METEO_URL=" << open_meteo_.base_url() << "\n"
      << "NOMINATIM_URL=" << nominatim_.base_url() << "\n"
      << "OVERPASS_URL=" << overpass_.base_url() << "\n"
      << "OPENROUTESERVICE_BASE_URL=" << route_.base_url() << "\n"
      << "OPENROUTESERVICE_API_KEY=" << kRouteKey << "\n"
      << "PLACES_CONTROL_URL=" << control_.base_url() << std::endl;
}

}  // namespace glimmet::fakes
