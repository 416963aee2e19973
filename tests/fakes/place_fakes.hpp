#pragma once
// The place services of the weather and maps cards, each on its own loopback
// port, and the control endpoint that lets another process read back and
// script them. The browser calls Open-Meteo, Nominatim and Overpass itself;
// routes go through the API service to the OpenRouteService fake, whose
// settings are printed for glimmet-server.

#include <ostream>

#include "tests/fakes/fake_server.hpp"
#include "tests/fakes/lookup_services.hpp"
#include "tests/fakes/place_services.hpp"

namespace glimmet::fakes {

class PlaceFakes {
 public:
  PlaceFakes();
  // Lines of NAME=value: the service addresses, the route service's key and
  // PLACES_CONTROL_URL (fakes "open-meteo-forecast", "open-meteo-geocoding",
  // "nominatim", "overpass", "openrouteservice").
  void print_settings(std::ostream& out) const;

 private:
  FakeOpenMeteo open_meteo_;
  FakeNominatim nominatim_;
  FakeOverpass overpass_;
  FakeOpenRouteService route_;
  FakeServer control_;
};

}  // namespace glimmet::fakes
