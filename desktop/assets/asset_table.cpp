/*
 * Looks up assets by path with a binary search and unpacks an entry into a string of its recorded
 * size.
 */
#include "assets/asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace glimmet::assets {

const AssetEntry* AssetTable::find(std::string_view path) const {
  // Needs entries_ sorted by path. lower_bound gives the first path not less than the wanted one,
  // so equality is still to be checked.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

std::optional<std::string> decompress(const AssetEntry& entry) {
  std::string out(entry.size, '\0');
  // Holds the room available before the call and the bytes produced after it.
  std::size_t written = out.size();
  auto* target = reinterpret_cast<std::uint8_t*>(out.data());
  auto status =
      BrotliDecoderDecompress(entry.compressed.size(), entry.compressed.data(), &written, target);
  if (status != BROTLI_DECODER_RESULT_SUCCESS || written != entry.size) return std::nullopt;
  return out;
}

}  // namespace glimmet::assets
