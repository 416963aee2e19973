// glimmet-cloud: the account and document service on its own, for
// deployments that run it apart from the API service.
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <iostream>

#include "cloud/cloud_service.hpp"
#include "core/dotenv.hpp"
#include "core/env.hpp"

int main() {
  using namespace glimmet;
  auto logger = spdlog::stdout_logger_mt("glimmet-cloud");
  logger->set_pattern("%v");
  logger->flush_on(spdlog::level::info);
  spdlog::set_default_logger(logger);

  try {
    core::load_dotenv(".env");
    auto server_config = server::ServerConfig::from_env();
    // Its own port by default, so it can run beside glimmet-server.
    server_config.port = static_cast<unsigned short>(
        std::stoi(core::env_or("CLOUD_PORT", core::env_or("PORT", "3100"))));
    server::ApiServer api(server_config);
    auto cloud = cloud::mount_cloud(api, cloud::CloudConfig::from_env());

    net::asio::io_context signals_io;
    net::asio::signal_set signals(signals_io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code&, int) { api.stop(); });
    std::thread signal_thread([&] { signals_io.run(); });

    spdlog::info("Cloud service running on http://localhost:{}/cloud (data in {})", api.port(),
                 cloud->config().data_dir.string());
    api.run();
    signals_io.stop();
    signal_thread.join();
  } catch (const std::exception& e) {
    std::cerr << "glimmet-cloud: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
