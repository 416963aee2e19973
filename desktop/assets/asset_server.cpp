#include "assets/asset_server.hpp"

namespace glimmet::assets {

AssetServer::AssetServer(AssetTable table, std::size_t kept_size)
    : table_(table), kept_size_(kept_size) {}

bool AssetServer::worth_keeping(const AssetEntry& entry) const {
  // Brotli leaves already-compressed formats at about their size, and
  // decompressing them is close to a copy.
  return entry.size >= kept_size_ && entry.compressed.size() * 10 < entry.size * 9;
}

ServedAsset AssetServer::serve(std::string_view request_path) {
  return assets::serve(table_, request_path,
                       [this](const AssetEntry& entry) -> std::optional<std::string> {
                         if (auto kept = kept_.find(&entry); kept != kept_.end())
                           return kept->second;
                         auto body = decompress(entry);
                         if (body && worth_keeping(entry)) kept_.emplace(&entry, *body);
                         return body;
                       });
}

}  // namespace glimmet::assets
