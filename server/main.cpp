// glimmet-server: the API service and, in production mode, the built UI.
#include <spdlog/spdlog.h>

#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <iostream>
#include <thread>

#include "cloud/cloud_service.hpp"
#include "core/dotenv.hpp"
#include "core/env.hpp"
#include "server/endpoints/endpoints.hpp"
#include "server/frame/service_log.hpp"

int main() {
  using namespace glimmet;
  // Plain lines: the wording of the service's log lines is fixed; warnings
  // and errors go to standard error.
  auto logger = server::split_stream_logger(std::cout, std::cerr);
  spdlog::set_default_logger(logger);
  spdlog::flush_every(std::chrono::seconds(1));

  try {
    core::load_dotenv(".env");
    auto config = server::ServerConfig::from_env();
    server::ApiServer api(config);
    server::add_all_endpoints(api);
    // The account and document service, unless a deployment runs it apart.
    if (core::env_or("EMBED_CLOUD", "1") != "0") {
      const auto cloud = cloud::mount_cloud(api, cloud::CloudConfig::from_env());
      spdlog::info("Cloud service mounted at /cloud (data in {})",
                   cloud->config().data_dir.string());
    }

    net::asio::io_context signals_io;
    net::asio::signal_set signals(signals_io, SIGINT, SIGTERM);
    signals.async_wait([&](const boost::system::error_code&, int) { api.stop(); });
    std::thread signal_thread([&] { signals_io.run(); });

    spdlog::info("Server running on http://localhost:{}", api.port());
    logger->flush();
    api.run();
    signals_io.stop();
    signal_thread.join();
  } catch (const std::exception& e) {
    std::cerr << "glimmet-server: " << e.what() << std::endl;
    spdlog::shutdown();
    return 1;
  }
  spdlog::shutdown();
  return 0;
}
