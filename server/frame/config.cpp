#include "server/frame/config.hpp"

#include <charconv>
#include <stdexcept>
#include <thread>

#include "core/env.hpp"
#include "core/text.hpp"

namespace glimmet::server {
namespace {

template <class Int>
Int parse_number(const std::string& name, const std::string& text) {
  Int value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text and values outside the range of Int fail alike: "80x" and "70000" are both
  // refused for PORT.
  if (ec != std::errc{} || end != text.data() + text.size())
    throw std::invalid_argument(name + " must be a number, not \"" + text + "\"");
  return value;
}

}  // namespace

std::vector<std::string> default_allowed_origins() {
  return {
      core::env_or("PUBLIC_WEB_ORIGIN", "https://glimmet-den.web.app"),
      core::env_or("SECOND_WEB_ORIGIN", "https://glimmet-den.firebaseapp.com"),
      // The desktop host's page origins.
      "http://glimmet.localhost",
      "https://glimmet.localhost",
      "glimmet://localhost",
      // Loopback without a port.
      "http://localhost",
      "https://localhost",
      // The mobile shell's page origin.
      "capacitor://localhost",
  };
}

ServerConfig ServerConfig::from_env() {
  ServerConfig config;
  config.host = core::env_or("HOST", "0.0.0.0");
  if (auto port = core::env_value("PORT"))
    config.port = parse_number<unsigned short>("PORT", *port);
  if (auto threads = core::env_value("SERVER_THREADS"))
    config.threads = parse_number<int>("SERVER_THREADS", *threads);
  config.production = core::env_or("SERVICE_ENV", "") == "production";
  config.static_dir = core::env_or("STATIC_DIR", "dist");
  config.log_dir = core::env_or("LOG_DIR", "logs");
  config.allowed_origins = core::env_value("ALLOWED_ORIGINS")
                               ? core::split_list(*core::env_value("ALLOWED_ORIGINS"))
                               : default_allowed_origins();
  config.own_origins = core::split_list(core::env_or("OWN_ORIGINS", ""));
  config.extra_ca_file = core::env_or("EXTRA_CA_FILE", "");

  // Identity tokens: by default the embedded account service's, whose key
  // set this service fetches from itself (a bare path is completed with the
  // service's own loopback address once the port is bound). Each can point
  // at another issuer, e.g. the hosted account service.
  const auto project = core::env_or("FIREBASE_PROJECT_ID", "glimmet-den");
  config.identity.jwks_url = core::env_or("IDENTITY_JWKS_URL", "/cloud/v1/jwks.json");
  config.identity.issuers = {
      core::env_or("IDENTITY_ISSUER", core::env_or("CLOUD_ISSUER", "glimmet-cloud"))};
  config.identity.audience =
      core::env_or("IDENTITY_AUDIENCE", core::env_or("CLOUD_AUDIENCE", project));
  if (auto leeway = core::env_value("IDENTITY_CLOCK_LEEWAY_SECONDS"))
    config.identity.leeway =
        std::chrono::seconds(parse_number<int>("IDENTITY_CLOCK_LEEWAY_SECONDS", *leeway));
  if (auto max = core::env_value("MAX_CONNECTIONS"))
    config.max_connections = parse_number<std::size_t>("MAX_CONNECTIONS", *max);
  if (auto budget = core::env_value("BODY_BUDGET_MB"))
    config.body_budget = parse_number<std::size_t>("BODY_BUDGET_MB", *budget) * 1024 * 1024;
  if (auto wait = core::env_value("BODY_BUDGET_WAIT_MS"))
    config.body_budget_wait =
        std::chrono::milliseconds(parse_number<long>("BODY_BUDGET_WAIT_MS", *wait));
  if (config.threads <= 0)
    config.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return config;
}

std::string own_origin(std::string_view host, unsigned short port) {
  std::string address(host);
  if (address == "0.0.0.0" || address.empty()) address = "127.0.0.1";
  if (address == "::") address = "::1";
  // An IPv6 address needs brackets, or its colons would run into the port's.
  if (address.find(':') != std::string::npos) address = "[" + address + "]";
  return "http://" + address + ":" + std::to_string(port);
}

}  // namespace glimmet::server
