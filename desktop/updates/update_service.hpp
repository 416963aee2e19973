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

struct UpdateConfig {
  std::string endpoint;
  // Base64 of the minisign public-key file; empty when this build has none.
  std::string public_key;
  std::string current_version;
  UpdateTarget target;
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

  // Downloads the held release's installer, reporting progress, verifies its
  // signature and writes it to a new temporary folder. `events` must outlive
  // the awaitable.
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

  const UpdateConfig config_;
  net::HttpClient http_;
  mutable std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::uint64_t, HeldRelease> held_;
};

}  // namespace glimmet::host::updates
