#pragma once
// A GET whose body is reported piece by piece as it arrives, for installers:
// the announced length first, then every piece's size, then the end.

#include <cstdint>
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

// The whole body on a success status, else why not. Sends "Accept:
// application/octet-stream". No time-out: a large installer takes as long as
// it takes. Both arguments must outlive the awaitable.
net::awaitable<core::Result<std::string, std::string>> download_streamed(
    const std::string& url, const DownloadEvents& events);

}  // namespace glimmet::host::updates
