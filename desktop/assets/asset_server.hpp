#pragma once
// Answers the window's asset requests from the table, keeping the
// decompressed bytes of its large files: each is decompressed on its first
// request only, as a page reload, the language chunks and the website pages
// ask for the same files again. Small files and files Brotli cannot shrink
// (pictures, fonts) cost little to decompress and are not kept.
// Main thread only, like the requests it answers.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"
#include "assets/resolver.hpp"

namespace glimmet::assets {

class AssetServer {
 public:
  // Files of at least `kept_size` bytes that compress are kept.
  static constexpr std::size_t kDefaultKeptSize = 32 * 1024;

  explicit AssetServer(AssetTable table, std::size_t kept_size = kDefaultKeptSize);

  // As serve(table, request_path), from the kept bytes where there are some.
  ServedAsset serve(std::string_view request_path);

  // How many files are kept decompressed now.
  std::size_t kept_count() const { return kept_.size(); }

 private:
  bool worth_keeping(const AssetEntry& entry) const;

  AssetTable table_;
  std::size_t kept_size_;
  std::map<const AssetEntry*, std::string> kept_;
};

}  // namespace glimmet::assets
