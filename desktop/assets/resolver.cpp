/*
 * Maps a request path to a table entry by trying looser spellings in turn, then builds the
 * response from the bytes the callback returns for that entry.
 */
#include "assets/resolver.hpp"

#include "assets/content_type.hpp"

namespace glimmet::assets {

namespace {

constexpr std::string_view kLandingPage = "/index.html";

std::string_view without_query(std::string_view path) {
  return path.substr(0, path.find_first_of("?#"));
}

}  // namespace

const AssetEntry* resolve(const AssetTable& table, std::string_view request_path) {
  std::string path(without_query(request_path));
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  if (path == "/") path = kLandingPage;

  if (auto* hit = table.find(path)) return hit;

  std::string trimmed = path;
  // "/docs/" is looked up here as "/docs.html" and below as "/docs/index.html"; dropping the slash
  // first avoids a doubled one.
  if (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (auto* hit = table.find(trimmed + ".html")) return hit;

  std::string folder = path;
  if (folder.back() == '/') folder.pop_back();
  if (auto* hit = table.find(folder + "/index.html")) return hit;

  // An unknown path thus gets the landing page with status 200, not a 404.
  return table.find(kLandingPage);
}

ServedAsset serve(const AssetTable& table, std::string_view request_path, const EntryBytes& bytes) {
  const AssetEntry* entry = resolve(table, request_path);
  if (!entry) return {404, "text/plain; charset=utf-8", "Not found"};
  auto body = bytes(*entry);
  if (!body) return {500, "text/plain; charset=utf-8", "Damaged asset"};
  // Typed by the entry found, since a request such as "/docs" may carry no extension.
  return {200, std::string(content_type_for(entry->path)), std::move(*body)};
}

}  // namespace glimmet::assets
