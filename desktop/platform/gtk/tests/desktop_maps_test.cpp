// A maps card in the real desktop window (run under Xvfb): a member signs up
// on the sign-in screen, states a date of birth and asks for a pharmacy
// near them. With map data off the replies hold the permission box, whose
// button opens the settings on the "Use Google Maps data" switch; with it on,
// the same prompt draws the maps card. The window lets its own page read the
// position (WebKit's geolocation manager stands in for the system's location
// service), and the card lists the loopback Overpass's pharmacies around it,
// named from the loopback Nominatim, with the route to the nearest from the
// route service behind the API service.

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/gtk/tests/chat_services.hpp"
#include "platform/gtk/tests/sign_up_steps.hpp"
#include "platform/gtk/tests/window_script.hpp"
#include "tests/fakes/form_fields.hpp"
#include "tests/fakes/lookup_services.hpp"
#include "tests/fakes/place_services.hpp"

namespace {

using namespace glimmet::platform::gtk::testing;

// Wellington's waterfront: far from the card's default place (San Francisco)
// and from Paris, which the fake Nominatim names otherwise.
constexpr double kLatitude = -41.2866;
constexpr double kLongitude = 174.7756;
constexpr const char* kRouteKey = "window-route-key";
// Long enough not to read as a film title, which the permission rule lets pass.
constexpr const char* kPrompt = "map search pharmacy near me";

// Opens the settings from the last turn's permission box.
const std::string kPermissionBoxFollowed = R"JS(
  const turns = document.querySelectorAll('[data-turns] > *');
  const ask = Array.from(turns[turns.length - 1]?.querySelectorAll('[role="alert"] button') ?? [])
    .find((b) => b.textContent.trim() === 'Permission Required');
  if (!ask) return false;
  ask.click();
  return true;
)JS";

// Turns the switch on in the settings and goes back to the conversation.
const std::string kMapsSwitchedOn = std::string(kPageHelpers) + R"JS(
  const settings = document.querySelector('[role="dialog"][aria-labelledby="settings-title"]');
  const mapsSwitch = labelled('Use Google Maps data');
  if (!settings || !mapsSwitch) return false;
  if (!mapsSwitch.checked) {
    mapsSwitch.click();
    return false;
  }
  if (localStorage.getItem('glimmet_den_use_google_maps') !== 'true') return false;
  Array.from(settings.querySelectorAll('button')).find((b) => b.textContent.trim() === 'Back').click();
  // The same prompt goes out once more.
  window.__sent = {};
  return true;
)JS";

// The maps card once its places are listed and the route to the chosen one is known.
const std::string kPlacesListed = R"JS(
  const cards = document.querySelectorAll('[data-smart-card="Maps"]');
  const card = cards[cards.length - 1];
  const route = card?.querySelector('[data-route-line] [aria-live]')?.textContent ?? '';
  const places = Array.from(card?.querySelectorAll('[data-place-list] button') ?? []);
  if (places.length === 0 || !route.includes('Start:')) return null;
  return {
    heading: card.querySelector('[aria-label="Nearby places"] p').textContent,
    places: places.map((b) => b.querySelector('.font-semibold').textContent),
    chosen: places.findIndex((b) => b.getAttribute('aria-pressed') === 'true'),
    route,
  };
)JS";

// The route line for the route service's summary between these points.
std::string route_line(const std::string& start, const std::string& end, const std::string& from) {
  const auto summary = glimmet::fakes::FakeOpenRouteService::summary_for(start, end);
  char text[96];
  std::snprintf(text, sizeof text, "%.1f km (%ld mins) • Start: %s",
                summary["distance"].get<double>() / 1000,
                std::lround(summary["duration"].get<double>() / 60), from.c_str());
  return text;
}

TEST(DesktopMaps, ListsThePlacesAroundThePositionOnceMapDataIsAllowed) {
  paint_pages_into_the_window();
  TempFolder profile;
  setenv("XDG_DATA_HOME", (profile.path() / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (profile.path() / "cache").c_str(), 1);
  // Where this test's UI build calls Nominatim and Overpass.
  glimmet::fakes::FakeNominatim nominatim(GLIMMET_PLACES_HOST, GLIMMET_NOMINATIM_PORT);
  glimmet::fakes::FakeOverpass overpass(GLIMMET_PLACES_HOST, GLIMMET_OVERPASS_PORT);
  glimmet::fakes::FakeOpenRouteService routes(kRouteKey);
  ChatServices services(GLIMMET_STATIC_DIR, {{"OPENROUTESERVICE_BASE_URL", routes.base_url()},
                                             {"OPENROUTESERVICE_API_KEY", kRouteKey}});

  Script script;
  SignUpSteps sign_up;
  PageProbe workspace, age_verified, asked, followed, switched, back, sent, listed, drawn;
  std::optional<std::string> shot;

  sign_up.add_to(script, {.name = "Tui", .email = "desk-maps@example.test"});
  script.step("workspace with the message field", workspace.until(script, kWorkspaceReady));
  script.step("age verified", age_verified.until(script, pass_age_dialog("1988-11-02")),
              [&] { provide_position(script.view, kLatitude, kLongitude); });
  script.step("maps prompt sent with map data off", asked.until(script, send_once(kPrompt)));
  script.step("permission box followed", followed.until(script, kPermissionBoxFollowed));
  script.step("map data switched on", switched.until(script, kMapsSwitchedOn));
  script.step("back at the conversation", back.until(script, R"JS(
                const input = document.querySelector('[aria-label="Message"]');
                return !document.querySelector('[aria-labelledby="settings-title"]') &&
                  !!input && !input.disabled;
              )JS"));
  script.step("maps prompt sent again", sent.until(script, send_once(kPrompt)));
  script.step("places listed", listed.until(script, kPlacesListed));
  script.step("maps card drawn", drawn.until(script, kPageDrawn));
  script.step("maps card in the window", after_polls(3), [&] {
    shot =
        save_screenshot(script.window, GLIMMET_ARTIFACTS "/desktop-maps.png") ? "saved" : "failed";
    gtk_window_close(GTK_WINDOW(script.window));
  });
  script.start();

  const auto [status, errors] = run_host(services.origin());

  ASSERT_TRUE(script.failures.empty())
      << script.failures.front() << "\nlast answer: " << listed.answer.value_or("-")
      << "\nserver:\n"
      << services.server_output();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(shot.value_or("none"), "saved");

  // One nearby search, for pharmacies around the position the page read.
  ASSERT_EQ(overpass.server().count("POST", "/api/interpreter"), 1u);
  const auto query = glimmet::fakes::form_value(overpass.server().requests().front().body, "data");
  EXPECT_NE(query.find(R"(node["amenity"="pharmacy"](around:)"), std::string::npos) << query;
  EXPECT_NE(query.find(",-41.2866,174.7756);"), std::string::npos) << query;
  // The position was named by a reverse look-up; no place was looked up by name.
  ASSERT_EQ(nominatim.server().count("GET", "/reverse"), 1u);
  EXPECT_EQ(nominatim.server().count("GET", "/search"), 0u);
  const auto reverse = nominatim.server().requests().front().target;
  EXPECT_NE(reverse.find("lat=-41.2866&lon=174.7756"), std::string::npos) << reverse;
  EXPECT_EQ(routes.server().requests().size(), 1u);

  // The fake's three pharmacies, nearest first and chosen, and the route to
  // it from the street the fake Nominatim names.
  EXPECT_EQ(listed.answer.value_or(""),
            R"({"heading":"Nearby places for: pharmacy",)"
            R"("places":["Pharmacy Central","Pharmacy Corner","PharmacyCo"],"chosen":0,)"
            R"("route":")" +
                route_line("174.7756,-41.2866", "174.7776,-41.2846", "Test Street") + R"("})");
}

}  // namespace
