/*
 * Compresses path and body pairs with Brotli and offers them as an asset table, with entries in
 * path order whatever order the caller used. The object owns the paths and packed bytes, so keep
 * it alive as long as its table is in use.
 */
#pragma once
// Builds small asset tables for tests, compressed like the built-in one.

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "assets/asset_table.hpp"

namespace glimmet::testing {

class TestTable {
 public:
  explicit TestTable(std::vector<std::pair<std::string, std::string>> files) {
    std::sort(files.begin(), files.end());
    for (auto& [path, body] : files) {
      std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(body.size()) + 16);
      // Goes in as the room available and comes back as the compressed size, to which the buffer
      // is then cut.
      std::size_t size = packed.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                            reinterpret_cast<const std::uint8_t*>(body.data()), &size,
                            packed.data());
      packed.resize(size);
      paths_.push_back(path);
      data_.push_back(std::move(packed));
      entries_.push_back({paths_.back(), data_.back(), body.size()});
    }
  }
  assets::AssetTable table() const { return assets::AssetTable(entries_); }

 private:
  // A deque does not move its elements on push_back, so references to earlier paths and data stay
  // good while more files are added.
  std::deque<std::string> paths_;
  std::deque<std::vector<std::uint8_t>> data_;
  std::vector<assets::AssetEntry> entries_;
};

}  // namespace glimmet::testing
