// glimmet-server: the API service and, in production mode, the built UI.
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <iostream>

#include "core/dotenv.hpp"
#include "server/endpoints/endpoints.hpp"

int main() {
  using namespace glimmet;
  // Plain lines on stdout: the wording of the service's log lines is fixed.
  auto logger = spdlog::stdout_logger_mt("glimmet-server");
  logger->set_pattern("%v");
  logger->flush_on(spdlog::level::info);
  spdlog::set_default_logger(logger);

  try {
    core::load_dotenv(".env");
    auto config = server::ServerConfig::from_env();
    server::ApiServer api(config);
    server::add_all_endpoints(api);

    net::asio::io_context signals_io;
    net::asio::signal_set signals(signals_io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code&, int) { api.stop(); });
    std::thread signal_thread([&] { signals_io.run(); });

    spdlog::info("Server running on http://localhost:{}", api.port());
    api.run();
    signals_io.stop();
    signal_thread.join();
  } catch (const std::exception& e) {
    std::cerr << "glimmet-server: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
