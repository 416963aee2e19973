#pragma once
// The text layer of a PDF, read by the glimmet-pdf-text helper in a child
// process with its own memory and time caps: a PDF that takes too long or too
// much memory is abandoned instead of taking the service down. Blocking: call
// it from a worker thread.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace glimmet::server {

struct PdfLimits {
  std::chrono::milliseconds timeout{30'000};
  std::size_t max_memory_mib = 1024;
  std::size_t max_text_bytes = 64u << 20;
  std::filesystem::path helper;  // empty: beside this program

  // PDF_TIMEOUT_SECONDS, PDF_MAX_MEMORY_MB, PDF_TEXT_HELPER.
  static PdfLimits from_env();
};

core::Result<std::string, std::string> pdf_text(std::string_view pdf, const PdfLimits& limits);

}  // namespace glimmet::server
