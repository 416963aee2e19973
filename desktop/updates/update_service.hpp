#pragma once
// The host's update service: checks the release manifest, holds the releases
// it found under handles for the UI, and downloads, verifies and unpacks the
// installer of one of them.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "core/net/http_client.hpp"
#include "core/result.hpp"
#include "updates/release_manifest.hpp"
#include "updates/streamed_download.hpp"

namespace glimmet::host::updates {

inline constexpr std::uint64_t kDefaultMaxDownloadBytes = std::uint64_t{1} << 30;  // 1 GiB

struct UpdateConfig {
  std::string endpoint;
  // Base64 of the minisign public-key file; empty when this build has none.
  std::string public_key;
  std::string current_version;
  UpdateTarget target;
  // A larger installer is refused before it is downloaded further.
  std::uint64_t max_download_bytes = kDefaultMaxDownloadBytes;
};

struct ReadyInstaller {
  std::filesystem::path path;
  std::string kind;
};

class UpdateService {
 public:
  explicit UpdateService(UpdateConfig config);

  // The release record {rid, currentVersion, version, date, body, rawJson} of
  // a newer release, null when there is none, or why the check failed.
  net::awaitable<core::Result<nlohmann::json, std::string>> check(
      std::chrono::milliseconds timeout);

  // Downloads the held release's installer into a new temporary folder,
  // reporting progress, verifies its signature there and unpacks it. A
  // failure removes the folder. `events` must outlive the awaitable.
  net::awaitable<core::Result<ReadyInstaller, std::string>> download(std::uint64_t rid,
                                                                     const DownloadEvents& events);

  // Forgets a held release; false if there was none under that handle.
  bool release(std::uint64_t rid);
  std::size_t held_releases() const;

 private:
  struct HeldRelease {
    ReleaseManifest manifest;
    DownloadEntry entry;
  };
  std::optional<HeldRelease> held(std::uint64_t rid) const;
  // The endpoint's answer, after at most kMaxRedirects redirects.
  net::awaitable<core::Result<net::HttpResponse, std::string>> fetch_manifest(
      std::chrono::milliseconds timeout);

  const UpdateConfig config_;
  net::HttpClient http_;
  mutable std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::uint64_t, HeldRelease> held_;
};

}  // namespace glimmet::host::updates
