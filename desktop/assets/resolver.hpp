#pragma once
// Which table entry answers a request of the main window.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"

namespace glimmet::assets {

// The entry for `request_path` (query and fragment are ignored), tried as:
// the path itself ("/" meaning "/index.html"); the path without a trailing
// "/" plus ".html"; the path plus "/index.html"; finally "/index.html", the
// public landing page. Null only if the table has no landing page.
const AssetEntry* resolve(const AssetTable& table, std::string_view request_path);

struct ServedAsset {
  int status = 200;
  std::string content_type;
  std::string body;
};

// The bytes of an entry; nullopt if its stored data is damaged.
using EntryBytes = std::function<std::optional<std::string>(const AssetEntry&)>;

// The resolved entry's bytes (by default decompressed from the table), with
// its content type; 404 if nothing resolves, 500 if the stored data is
// damaged.
ServedAsset serve(const AssetTable& table, std::string_view request_path,
                  const EntryBytes& bytes = decompress);

}  // namespace glimmet::assets
