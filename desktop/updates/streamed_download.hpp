#pragma once
// A GET whose body goes piece by piece into a file as it arrives, for
// installers: the announced length first, then every piece's size, then the
// end. Redirects are followed (at most kMaxRedirects, never from https to
// plain http), and a body larger than the cap is refused as soon as that is
// known, so an installer never has to fit in memory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/net/asio.hpp"
#include "core/result.hpp"

namespace glimmet::host::updates {

struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> progress;
  std::function<void()> finished;
};

// Writes the body into `file` (created or truncated) and answers its size,
// else why not; a refused download may leave part of the body in `file`.
// Sends "Accept: application/octet-stream". No time-out: a large installer
// takes as long as it takes. The references must outlive the awaitable.
net::awaitable<core::Result<std::uint64_t, std::string>> download_to_file(
    const std::string& url, const std::filesystem::path& file, std::uint64_t max_bytes,
    const DownloadEvents& events);

}  // namespace glimmet::host::updates
