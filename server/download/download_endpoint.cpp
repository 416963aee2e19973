#include "server/download/download_endpoint.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <random>

#include "core/env.hpp"
#include "server/common/json_fields.hpp"
#include "server/common/settings.hpp"
#include "server/download/project_archive.hpp"

namespace glimmet::server {
namespace {

// Removes the archive once the answer has been sent.
class TemporaryFile {
 public:
  TemporaryFile() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("glimmet-project-" + std::to_string(random()) + std::to_string(random()) + ".zip");
  }
  ~TemporaryFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

bool is_administrator(const nlohmann::json& claims) {
  const auto email = string_field(claims, "email");
  const auto* verified = field(claims, "email_verified");
  if (!email || !verified || !verified->is_boolean() || !verified->get<bool>()) return false;
  std::string address = *email;
  std::transform(address.begin(), address.end(), address.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const auto admins = settings::admin_emails();
  return std::find(admins.begin(), admins.end(), address) != admins.end();
}

void add_download_endpoint(Router& router, std::shared_ptr<Workers> workers) {
  router.add(
      "GET", "/api/download-clean-project",
      [workers](ApiRequest& request) -> net::awaitable<ApiResponse> {
        if (!request.user || !is_administrator(*request.user)) {
          co_return ApiResponse::json(
              403, {{"error", "FORBIDDEN"},
                    {"message", "Only administrators can download the project."}});
        }
        spdlog::info(
            "[Clean Project Downloader] Packaging 100% clean, uncorrupted binary assets directly "
            "from container filesystem...");
        const std::filesystem::path root = core::env_or("DOWNLOAD_ROOT", ".");
        auto file = std::make_shared<TemporaryFile>();
        auto job = [&root, &file] { return write_project_archive(root, file->path()); };
        auto written = co_await workers->run(std::move(job));
        if (!written) {
          spdlog::error("[Clean Project Downloader] Packaging failed: {}", written.error());
          co_return ApiResponse::json(
              500, {{"error", "Packaging failed"}, {"message", written.error()}});
        }
        ApiResponse response;
        response.content_type = "application/zip";
        response.headers.emplace_back("Content-Disposition",
                                      "attachment; filename=\"glimmet-den-clean-project.zip\"");
        response.file = file->path();
        response.file_owner = std::move(file);
        co_return response;
      });
}

}  // namespace glimmet::server
