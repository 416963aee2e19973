// The service's log keeps information and trouble on separate streams.
#include "server/frame/service_log.hpp"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include <sstream>

namespace glimmet::server::testing {
namespace {

TEST(ServiceLog, WarningsAndErrorsGoToTheErrorStreamAsPlainLines) {
  // Declared outside the block so that both streams outlive the logger that writes to them.
  std::ostringstream information, errors;
  {
    // The sink the service's logger writes through, driven synchronously.
    auto logger = std::make_shared<spdlog::logger>("test", split_stream_sink(information, errors));
    // Prints the bare message with no time or level, which makes the exact comparisons below
    // possible.
    logger->set_pattern("%v");
    logger->info("Server running on http://localhost:{}", 3000);
    logger->warn("[api/transcribe] Missing audioBase64 payload in request body.");
    logger->error("Global API Error: {}: {}", "Error", "disk on fire");
    logger->error("Failed to write to logs/gemini.log: {}", "No space left on device");
    logger->flush();
  }
  // Whole contents are compared, so a message that went to both streams would fail as well as one
  // that went to the wrong one. The error stream must also keep the order of the calls.
  EXPECT_EQ(information.str(), "Server running on http://localhost:3000\n");
  EXPECT_EQ(errors.str(),
            "[api/transcribe] Missing audioBase64 payload in request body.\n"
            "Global API Error: Error: disk on fire\n"
            "Failed to write to logs/gemini.log: No space left on device\n");
}

}  // namespace
}  // namespace glimmet::server::testing
