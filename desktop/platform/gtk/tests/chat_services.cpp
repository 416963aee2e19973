/*
 * Starts the provider fakes and an API service set up to use them, then steers the fakes during a
 * chat. The constructor copies the fakes' settings into the service's; stream_reply and release
 * post to the fakes' control endpoint directly, not through the service.
 */
#include "platform/gtk/tests/chat_services.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tests/support/http_client.hpp"

namespace glimmet::platform::gtk::testing {
namespace {

// The settings the API service takes from the provider fakes' output.
constexpr std::array kProviderSettings = {
    "GEMINI_BASE_URL",   "GEMINI_API_KEY",   "OPENAI_BASE_URL",    "Open_Ai_Key",
    "DEEPSEEK_BASE_URL", "Deepseek_API_Key", "ANTHROPIC_BASE_URL", "Claude_API_Key",
    "GROQ_BASE_URL",     "GROQ_API_KEY",     "XAI_BASE_URL",       "XAI_API_KEY",
};

// The names set here replace the caller's values for the same names.
glimmet::testing::Environment server_settings(const glimmet::testing::FakesProcess& fakes,
                                              const std::string& static_dir,
                                              glimmet::testing::Environment settings) {
  const auto provided = fakes.settings();
  settings["SERVICE_ENV"] = "production";
  settings["STATIC_DIR"] = static_dir;
  for (const char* name : kProviderSettings) {
    const auto found = provided.find(name);
    // A name the fakes do not give is set to empty, overriding whatever the caller passed.
    settings[name] = found == provided.end() ? "" : found->second;
  }
  return settings;
}

}  // namespace

// fakes_ is declared before server_, so it is constructed first and its settings can be read here.
ChatServices::ChatServices(const std::string& static_dir,
                           const glimmet::testing::Environment& more_settings)
    : fakes_({"chat-user", "--providers"}),
      server_(server_settings(fakes_, static_dir, more_settings)) {}

namespace {

// Posts to the fakes' control endpoint; throws unless it answers 200.
void control(const glimmet::testing::FakesProcess& fakes, const std::string& target,
             const std::string& body) {
  const auto url = fakes.settings().at("FAKES_CONTROL_URL");  // http://127.0.0.1:<port>
  const auto port = static_cast<unsigned short>(std::stoi(url.substr(url.rfind(':') + 1)));
  glimmet::testing::Request request;
  request.method = "POST";
  request.target = target;
  request.body = body;
  if (glimmet::testing::http_request(port, request).status != 200)
    throw std::runtime_error("the fakes refused " + target);
}

}  // namespace

void ChatServices::stream_reply(const std::string& fake, const std::vector<std::string>& texts,
                                int delay_ms, bool hold_last) const {
  // Returns once the fake has accepted the script; the texts are streamed later.
  control(fakes_, "/script/" + fake,
          nlohmann::json{{"stream", {{"texts", texts}, {"delayMs", delay_ms}, {"hold", hold_last}}}}
              .dump());
}

void ChatServices::release(const std::string& fake) const {
  control(fakes_, "/release/" + fake, "");
}

}  // namespace glimmet::platform::gtk::testing
