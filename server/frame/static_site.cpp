/*
 * Maps request paths to files on disk. resolve decodes the path, rebuilds it segment by segment,
 * refuses links below the root and then hands it to describe, which stats the file and fills in
 * type, size and validators. The pipeline falls back to index when resolve finds nothing. No
 * result is cached here, so a rebuilt UI is picked up by the next request.
 */
#include "server/frame/static_site.hpp"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <ctime>

#include "core/net/url.hpp"

namespace glimmet::server {
namespace fs = std::filesystem;

namespace {

std::string http_date(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  // A date such as "Sun, 06 Nov 1994 08:49:37 GMT" takes 29 characters plus the terminator.
  char text[40];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

}  // namespace

StaticSite::StaticSite(fs::path root) : root_(std::move(root)) {}

std::string_view StaticSite::content_type_for(const fs::path& file) {
  // The 22 must match the number of rows: a larger one would leave empty pairs at the end, and
  // their empty suffix would match files without an extension.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".map", "application/json; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".mp3", "audio/mpeg"},
      {".mp4", "video/mp4"},
      {".pdf", "application/pdf"},
  }};
  const auto ext = file.extension().string();
  for (const auto& [suffix, type] : kTypes)
    if (ext == suffix) return type;
  return "application/octet-stream";
}

std::optional<StaticFile> StaticSite::describe(const fs::path& file) const {
  struct stat info {};
  // stat follows links, which is why resolve looks for them before calling describe.
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  StaticFile out;
  out.path = file;
  out.content_type = std::string(content_type_for(file));
  out.size = static_cast<std::uintmax_t>(info.st_size);
  // Size and modification time in milliseconds, both hexadecimal: 1024 bytes changed 1.5 s after
  // the epoch give W/"400-5dc".
  char etag[64];
  std::snprintf(
      etag, sizeof etag, "W/\"%jx-%jx\"", static_cast<std::uintmax_t>(info.st_size),
      static_cast<std::uintmax_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000);
  out.etag = etag;
  out.last_modified = http_date(info.st_mtim.tv_sec);
  return out;
}

namespace {

// A link inside the folder could lead anywhere on the machine: any link
// below the root refuses the path (the root itself may be a link).
bool passes_a_link(const fs::path& root, const fs::path& relative) {
  fs::path at = root;
  for (const auto& part : relative) {
    at /= part;
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0) return false;  // missing: nothing to serve
    if (S_ISLNK(info.st_mode)) return true;
  }
  return false;
}

}  // namespace

std::optional<StaticFile> StaticSite::resolve(std::string_view url_path) const {
  // Decoding comes before the checks, so "%2e%2e" is seen as ".." and refused below.
  const auto decoded = net::url_decode(url_path, false);
  if (!decoded || decoded->empty() || decoded->front() != '/') return std::nullopt;
  // A NUL would end the path early in stat and lstat.
  if (decoded->find('\0') != std::string::npos || decoded->find('\\') != std::string::npos)
    return std::nullopt;

  fs::path relative;
  std::string_view rest(*decoded);
  while (!rest.empty()) {
    rest.remove_prefix(1);  // the '/'
    const auto slash = rest.find('/');
    const auto segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    // Repeated slashes collapse: "/assets//app.js" becomes assets/app.js.
    if (segment.empty()) continue;
    if (segment.front() == '.') return std::nullopt;  // "..", ".env", ".git"
    relative /= std::string(segment);
  }
  if (relative.empty()) return index();
  if (passes_a_link(root_, relative)) return std::nullopt;
  auto file = describe(root_ / relative);
  // A directory fails describe, so "/docs/" is tried again as docs/index.html; the walk above did
  // not cover that last name, hence the second link check.
  if (!file && decoded->back() == '/' && !passes_a_link(root_, relative / "index.html"))
    file = describe(root_ / relative / "index.html");
  if (file) file->immutable = relative.begin()->string() == "assets";
  return file;
}

}  // namespace glimmet::server
