// A weather card in the real desktop window (run under Xvfb): a member signs
// up on the sign-in screen, states a date of birth and sends "weather". It
// names no place, so the card asks the device for its position; the window
// lets its own page read it (WebKit's geolocation manager stands in for the
// system's location service), and the card is drawn from the loopback
// Open-Meteo's forecast for exactly that position.

#include <cmath>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>

#include "platform/gtk/tests/chat_services.hpp"
#include "platform/gtk/tests/sign_up_steps.hpp"
#include "platform/gtk/tests/window_script.hpp"
#include "tests/fakes/place_services.hpp"

namespace {

using namespace glimmet::platform::gtk::testing;

// Reykjavik harbour: no place the card would look up by name comes near it.
constexpr double kLatitude = 64.1466;
constexpr double kLongitude = -21.9426;

// The weather card once its forecast is shown.
const std::string kWeatherShown = R"JS(
  const card = document.querySelector('[data-smart-card="Weather"]');
  const temp = card?.querySelector('[data-weather-temp]');
  if (!card || !temp || card.getAttribute('aria-busy') === 'true') return null;
  const stats = Object.fromEntries(Array.from(card.querySelectorAll('dl > div'),
    (row) => [row.querySelector('dt').textContent, row.querySelector('dd').textContent]));
  return {
    place: card.querySelector('[data-weather-place]').textContent,
    temp: temp.textContent,
    humidity: stats['Humidity'],
    offline: !!card.querySelector('[role="alert"]'),
  };
)JS";

TEST(DesktopWeather, DrawsTheWeatherOfThePositionTheWindowLetThePageRead) {
  paint_pages_into_the_window();
  TempFolder profile;
  setenv("XDG_DATA_HOME", (profile.path() / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (profile.path() / "cache").c_str(), 1);
  // Where this test's UI build calls Open-Meteo.
  glimmet::fakes::FakeOpenMeteo open_meteo(GLIMMET_PLACES_HOST, GLIMMET_OPEN_METEO_PORT);
  ChatServices services(GLIMMET_STATIC_DIR);

  Script script;
  SignUpSteps sign_up;
  PageProbe workspace, age_verified, sent, shown, drawn;
  std::optional<std::string> shot;

  sign_up.add_to(script, {.name = "Wren", .email = "desk-weather@example.test"});
  script.step("workspace with the message field", workspace.until(script, kWorkspaceReady));
  // A new member states a date of birth once before the workspace opens.
  script.step("age verified", age_verified.until(script, pass_age_dialog("1990-05-17")),
              [&] { provide_position(script.view, kLatitude, kLongitude); });
  script.step("weather sent", sent.until(script, send_once("weather")));
  script.step("weather card shown", shown.until(script, kWeatherShown));
  script.step("weather card drawn", drawn.until(script, kPageDrawn));
  script.step("weather card in the window", after_polls(3), [&] {
    shot = save_screenshot(script.window, GLIMMET_ARTIFACTS "/desktop-weather.png") ? "saved"
                                                                                    : "failed";
    gtk_window_close(GTK_WINDOW(script.window));
  });
  script.start();

  const auto [status, errors] = run_host(services.origin());

  ASSERT_TRUE(script.failures.empty())
      << script.failures.front() << "\nlast answer: " << shown.answer.value_or("-") << "\nserver:\n"
      << services.server_output();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(shot.value_or("none"), "saved");

  // The card asked for the forecast of the position, and looked no name up.
  const auto asked = open_meteo.server().requests();
  ASSERT_EQ(open_meteo.server().count("GET", "/v1/forecast"), 1u);
  EXPECT_EQ(open_meteo.server().count("GET", "/v1/search"), 0u);
  std::string forecast_target;
  for (const auto& request : asked)
    if (request.path == "/v1/forecast") forecast_target = request.target;
  EXPECT_NE(forecast_target.find("latitude=64.1466&longitude=-21.9426"), std::string::npos)
      << forecast_target;

  // What the card shows is the fake's forecast for that position.
  const auto forecast =
      glimmet::fakes::FakeOpenMeteo::forecast_for(kLatitude, kLongitude, std::time(nullptr));
  const auto& current = forecast["current"];
  std::ostringstream expected;
  expected << R"({"place":"Current Location","temp":")"
           << std::lround(current["temperature_2m"].get<double>()) << R"(°C","humidity":")"
           << current["relative_humidity_2m"].get<int>() << R"(%","offline":false})";
  EXPECT_EQ(shown.answer.value_or(""), expected.str());
}

}  // namespace
