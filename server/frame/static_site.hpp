#pragma once
// The built UI on disk: safe resolution of request paths to files under one
// root, with the content type and validators a browser cache needs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace glimmet::server {

struct StaticFile {
  std::filesystem::path path;
  std::string content_type;
  std::uintmax_t size = 0;
  std::string etag;
  std::string last_modified;
  bool immutable = false;  // content-hashed build output
};

class StaticSite {
 public:
  explicit StaticSite(std::filesystem::path root);

  // The file a URL path names, if it is a regular file inside the root and no
  // segment is hidden (".env", ".git") or climbs out ("..").
  std::optional<StaticFile> resolve(std::string_view url_path) const;
  // The single-page fallback.
  std::optional<StaticFile> index() const { return describe(root_ / "index.html"); }

  static std::string_view content_type_for(const std::filesystem::path& file);

 private:
  std::optional<StaticFile> describe(const std::filesystem::path& file) const;
  std::filesystem::path root_;
};

}  // namespace glimmet::server
