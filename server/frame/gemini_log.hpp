#pragma once
#include <filesystem>
#include <mutex>
#include <string_view>

namespace glimmet::server {

// The Gemini relay's own append-only trace, beside the console log.
class GeminiLog {
 public:
  explicit GeminiLog(std::filesystem::path file) : file_(std::move(file)) {}
  void write(std::string_view message);

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
};

}  // namespace glimmet::server
