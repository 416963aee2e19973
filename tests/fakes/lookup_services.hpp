#pragma once
// Loopback stand-ins for the look-up services: OMDb and OpenRouteService,
// each checking its key as the real one does and answering in its real shape.

#include <nlohmann/json.hpp>
#include <string>

#include "tests/fakes/ai_providers.hpp"

namespace glimmet::fakes {

// OMDb at "/": ?s= search, ?t= title, ?i= IMDb id, with apikey.
class FakeOmdb : public ScriptedFake {
 public:
  explicit FakeOmdb(std::string key);
  std::string base_url() const { return server_.base_url() + "/"; }
};

// OpenRouteService's GET /v2/directions/{profile}?start=lon,lat&end=lon,lat.
// Its default answer derives the summary from the coordinates, so a test can
// tell the relay passed them on in the right order.
class FakeOpenRouteService : public ScriptedFake {
 public:
  explicit FakeOpenRouteService(std::string key);
  std::string base_url() const { return server_.base_url(); }
  // The summary the default answer gives for these query values.
  static nlohmann::json summary_for(const std::string& start, const std::string& end);
};

}  // namespace glimmet::fakes
