#pragma once
// A zip archive of the service's working directory, for administrators: the
// source and settings templates, never logs (other users' prompts), secrets
// (.env files, keys), data files, dependencies, build output or history.
// Blocking: call it from a worker thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/result.hpp"

namespace glimmet::server {

struct ArchiveLimits {
  std::uintmax_t max_total_bytes = 512u << 20;
  std::size_t max_files = 50'000;
};

// Whether a path below the root stays out of the archive.
bool excluded_from_archive(const std::filesystem::path& relative, bool directory);

// Writes the archive (deflate, level 9) to `target`; the archived paths, or why it failed.
core::Result<std::vector<std::string>, std::string> write_project_archive(
    const std::filesystem::path& root, const std::filesystem::path& target,
    ArchiveLimits limits = {});

}  // namespace glimmet::server
