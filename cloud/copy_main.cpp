// glimmet-cloud-copy: moves one machine's accounts and documents (SQLite in
// CLOUD_DATA_DIR) into the PostgreSQL database of CLOUD_DATABASE_URL, which
// every instance then shares. Run it with the service stopped.
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstring>
#include <iostream>

#include "cloud/cloud_config.hpp"
#include "cloud/storage/copy_to_postgres.hpp"
#include "core/dotenv.hpp"

namespace {

// A raw string ends at a closing parenthesis followed by a quote, so the brackets and line breaks
// in the text need no escaping.
constexpr const char* kUsage = R"(Usage: glimmet-cloud-copy

Copies the account and document service's data from SQLite (CLOUD_DATA_DIR,
default data/cloud) into the PostgreSQL database named by CLOUD_DATABASE_URL
(postgresql://...), in one transaction. The database must hold no accounts or
documents yet; the SQLite data is only read. Stop the service first, and start
it with CLOUD_DATABASE_URL set afterwards. Settings come from the environment
and .env, as for glimmet-server.
)";

}  // namespace

// Exits with 0 after a copy or a help request, 1 when the copy or its settings fail, and 2 on an
// unknown argument. Any argument at all ends the run before settings are read.
int main(int argc, char** argv) {
  using namespace glimmet;
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    (help ? std::cout : std::cerr) << kUsage;
    return help ? 0 : 2;
  }
  auto logger = spdlog::stdout_logger_mt("glimmet-cloud-copy");
  // The bare message, without time or level, so that log lines read like the progress lines
  // printed beside them.
  logger->set_pattern("%v");
  spdlog::set_default_logger(logger);
  try {
    // Has to come before from_env, which reads the settings once.
    core::load_dotenv(".env");
    const auto config = cloud::CloudConfig::from_env();
    std::cout << "Copying " << (config.data_dir / "cloud.sqlite3").string()
              << " and its signing keys into PostgreSQL (CLOUD_DATABASE_URL)" << std::endl;
    // The callback prints a line for each table reported to it, so a long copy shows progress.
    const auto report = cloud::storage::copy_to_postgres(
        {config.data_dir, config.database_url}, [](const cloud::storage::CopiedTable& table) {
          std::cout << "  " << table.table << ": " << table.rows << " rows" << std::endl;
        });
    const double seconds = std::chrono::duration<double>(report.took).count();
    // The rate is cut to a whole number: 5,000 rows in 2 s print as 2500 rows/s. The test on
    // `seconds` avoids dividing by zero.
    std::cout << "Copied " << report.rows() << " rows in " << seconds << " s ("
              << static_cast<std::int64_t>(seconds > 0 ? report.rows() / seconds : 0)
              << " rows/s); commit version " << report.commit_version
              << ". Start the service with CLOUD_DATABASE_URL set." << std::endl;
  } catch (const std::exception& error) {
    // Malformed settings end up here too, as from_env throws inside the same block.
    std::cerr << "glimmet-cloud-copy: " << error.what() << std::endl;
    return 1;
  }
  return 0;
}
