/*
 * Maps a path's extension to a content type through a fixed table, ignoring ASCII case and falling
 * back to a generic binary type.
 */
#include "assets/content_type.hpp"

#include <array>
#include <utility>

namespace glimmet::assets {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kTypes{{
    {".html", "text/html; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},
    {".json", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".svg", "image/svg+xml"},
    {".woff2", "font/woff2"},
    {".xml", "application/xml"},
    {".txt", "text/plain; charset=utf-8"},
}};

}  // namespace

std::string_view content_type_for(std::string_view path) {
  auto slash = path.rfind('/');
  // Cutting to the last segment first keeps a dot in a folder name from counting: "/v1.2/readme"
  // has no extension, while "/a/app.min.js" gives ".js".
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    auto ext = name.substr(dot);
    for (const auto& [known, type] : kTypes) {
      if (ext.size() == known.size() &&
          std::equal(ext.begin(), ext.end(), known.begin(), [](char a, char b) {
            // Only the path's side is lowered, so the extensions in kTypes must be written in
            // lower case.
            return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
          }))
        return type;
    }
  }
  return "application/octet-stream";
}

}  // namespace glimmet::assets
