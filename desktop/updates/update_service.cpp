#include "updates/update_service.hpp"

#include "updates/installer.hpp"
#include "updates/minisign.hpp"

namespace glimmet::host::updates {

namespace {

using core::Failure;
using nlohmann::json;

json text_or_null(const std::optional<std::string>& text) { return text ? json(*text) : json(); }

}  // namespace

UpdateService::UpdateService(UpdateConfig config) : config_(std::move(config)) {}

net::awaitable<core::Result<json, std::string>> UpdateService::check(
    std::chrono::milliseconds timeout) {
  if (config_.public_key.empty())
    co_return Failure{std::string("The update public key is not configured for this build.")};
  if (auto key = MinisignPublicKey::from_base64_file(config_.public_key); !key)
    co_return Failure{"The update public key is unusable: " + key.error()};
  auto current = SemanticVersion::parse(config_.current_version);
  if (!current) co_return Failure{std::string("The running version is not a semantic version.")};

  net::HttpRequest request;
  request.url = config_.endpoint;
  request.headers = {{"Accept", "application/json"}};
  request.timeout = timeout;
  auto sending = http_.send(std::move(request));
  auto answer = co_await std::move(sending);
  if (!answer)
    co_return Failure{"The release service could not be reached: " + answer.error().message};
  if (answer->status == 204) co_return json();
  if (!answer->success())
    co_return Failure{"The release service answered with status " + std::to_string(answer->status) +
                      "."};

  auto manifest = ReleaseManifest::parse(answer->body);
  if (!manifest) co_return Failure{"The release manifest could not be read: " + manifest.error()};
  if (!(manifest->version > *current)) co_return json();
  auto entry = manifest->entry_for(config_.target);
  if (!entry) co_return Failure{"The release cannot be installed here: " + entry.error()};

  json record{{"currentVersion", config_.current_version},
              {"version", manifest->version_text},
              {"date", text_or_null(manifest->pub_date)},
              {"body", text_or_null(manifest->notes)},
              {"rawJson", manifest->raw}};
  {
    std::lock_guard lock(mutex_);
    auto rid = next_rid_++;
    record["rid"] = rid;
    held_.emplace(rid, HeldRelease{std::move(*manifest), std::move(*entry)});
  }
  co_return record;
}

std::optional<UpdateService::HeldRelease> UpdateService::held(std::uint64_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = held_.find(rid);
  if (it == held_.end()) return std::nullopt;
  return it->second;
}

net::awaitable<core::Result<ReadyInstaller, std::string>> UpdateService::download(
    std::uint64_t rid, const DownloadEvents& events) {
  const auto release = held(rid);
  if (!release) co_return Failure{std::string("No release is held under that handle.")};

  auto downloading = download_streamed(release->entry.url, events);
  auto bytes = co_await std::move(downloading);
  if (!bytes) co_return Failure{"The installer could not be downloaded: " + bytes.error()};

  auto verified = minisign_verify_base64(*bytes, release->entry.signature, config_.public_key);
  if (!verified)
    co_return Failure{"The installer's signature was refused: " + verified.error() + "."};

  auto written =
      write_installer(*bytes, config_.target.installer_kind, release->manifest.version_text);
  if (!written) co_return Failure{"The installer could not be unpacked: " + written.error()};
  co_return ReadyInstaller{*written, config_.target.installer_kind};
}

bool UpdateService::release(std::uint64_t rid) {
  std::lock_guard lock(mutex_);
  return held_.erase(rid) > 0;
}

std::size_t UpdateService::held_releases() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

}  // namespace glimmet::host::updates
