#pragma once
// The files the host serves, each stored Brotli-compressed in the executable.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace glimmet::assets {

struct AssetEntry {
  std::string_view path;  // begins with "/"
  std::span<const std::uint8_t> compressed;
  std::size_t size = 0;  // decompressed
};

// A table sorted by path.
class AssetTable {
 public:
  explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

  const AssetEntry* find(std::string_view path) const;
  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
};

// The table compiled into this executable from the UI, the website pages,
// icons, images and fonts.
AssetTable built_in_assets();

// The entry's bytes; nullopt if the stored data is damaged.
std::optional<std::string> decompress(const AssetEntry& entry);

}  // namespace glimmet::assets
