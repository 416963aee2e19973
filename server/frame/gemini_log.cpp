/*
 * Appends timestamped lines to a file and repeats each message through spdlog.
 */
#include "server/frame/gemini_log.hpp"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "server/frame/timestamp.hpp"

namespace glimmet::server {

void GeminiLog::write(std::string_view message) {
  {
    // Held until the file is closed, so lines from concurrent calls do not mix.
    std::lock_guard lock(mutex_);
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    if (out) out << '[' << iso8601_now() << "] " << message << '\n';
    if (!out) spdlog::error("Failed to write to logs/gemini.log: {}", std::strerror(errno));
  }
  spdlog::info("[GeminiProxy] {}", message);
}

}  // namespace glimmet::server
