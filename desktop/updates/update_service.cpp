#include "updates/update_service.hpp"

#include <algorithm>

#include "updates/installer.hpp"
#include "updates/minisign.hpp"
#include "updates/update_address.hpp"

namespace glimmet::host::updates {

namespace {

using core::Failure;
using nlohmann::json;

json text_or_null(const std::optional<std::string>& text) { return text ? json(*text) : json(); }

// Removes an update folder at the end of the scope, unless told to keep it.
class FolderCleanup {
 public:
  explicit FolderCleanup(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~FolderCleanup() {
    if (folder_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  FolderCleanup(const FolderCleanup&) = delete;
  FolderCleanup& operator=(const FolderCleanup&) = delete;
  void keep() { folder_.clear(); }

 private:
  std::filesystem::path folder_;
};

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

  auto fetching = fetch_manifest(timeout);
  auto answer = co_await std::move(fetching);
  if (!answer) co_return Failure{answer.error()};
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

net::awaitable<core::Result<net::HttpResponse, std::string>> UpdateService::fetch_manifest(
    std::chrono::milliseconds timeout) {
  // The time-out bounds the whole check, redirects included.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string url = config_.endpoint;
  for (int redirects = 0;; ++redirects) {
    auto address = update_address(url);
    if (!address) co_return Failure{"The release service address is refused: " + address.error()};
    net::HttpRequest request;
    request.url = url;
    request.headers = {{"Accept", "application/json"}};
    request.timeout = std::max(std::chrono::milliseconds(1),
                               std::chrono::duration_cast<std::chrono::milliseconds>(
                                   deadline - std::chrono::steady_clock::now()));
    auto sending = http_.send(std::move(request));
    auto answer = co_await std::move(sending);
    if (!answer)
      co_return Failure{"The release service could not be reached: " + answer.error().message};
    if (!is_redirect_status(answer->status)) co_return std::move(*answer);
    if (redirects == kMaxRedirects)
      co_return Failure{"The release service redirected more than " +
                        std::to_string(kMaxRedirects) + " times."};
    auto next = redirect_address(*address, answer->header("Location"));
    if (!next) co_return Failure{"The release service's answer is refused: " + next.error() + "."};
    url = std::move(*next);
  }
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

  auto folder = new_update_folder();
  if (!folder) co_return Failure{"The installer could not be downloaded: " + folder.error()};
  // Whatever fails below leaves nothing behind.
  FolderCleanup cleanup{*folder};
  const auto download = *folder / "download.part";
  auto downloading =
      download_to_file(release->entry.url, download, config_.max_download_bytes, events);
  auto size = co_await std::move(downloading);
  if (!size) co_return Failure{"The installer could not be downloaded: " + size.error()};

  auto verified =
      minisign_verify_file_base64(download, release->entry.signature, config_.public_key);
  if (!verified)
    co_return Failure{"The installer's signature was refused: " + verified.error() + "."};

  auto installer =
      unpack_installer(download, config_.target.installer_kind, release->manifest.version_text);
  if (!installer) co_return Failure{"The installer could not be unpacked: " + installer.error()};
  cleanup.keep();
  co_return ReadyInstaller{*installer, config_.target.installer_kind};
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
