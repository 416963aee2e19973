#pragma once
// The release manifest the update endpoint serves:
//   {"version", "notes"?, "pub_date"?, "platforms"?: {"<os>-<arch>[-<kind>]":
//    {"url", "signature"}}, "url"?, "signature"?}
// where the top-level url and signature stand in when platforms is absent.

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "updates/semantic_version.hpp"

namespace glimmet::host::updates {

struct DownloadEntry {
  std::string url;
  std::string signature;  // Base64 of a minisign signature file
};

// Which installer this build can start: the platform key "<os>-<arch>" and
// the installer kind that may follow it ("nsis", "msi", "run").
struct UpdateTarget {
  std::string name;
  std::string installer_kind;
};

struct ReleaseManifest {
  std::string version_text;
  SemanticVersion version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::optional<std::map<std::string, DownloadEntry>> platforms;
  std::optional<DownloadEntry> download;  // used when platforms is absent
  nlohmann::json raw;

  static core::Result<ReleaseManifest, std::string> parse(std::string_view body);

  // "<name>-<kind>" first, then "<name>".
  core::Result<DownloadEntry, std::string> entry_for(const UpdateTarget& target) const;
};

// "2024-05-01T12:00:00Z", "2024-05-01T12:00:00.5+02:00", ...
bool is_rfc3339_date_time(std::string_view text);

}  // namespace glimmet::host::updates
