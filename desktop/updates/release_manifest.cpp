/*
 * Turns the update endpoint's JSON into a checked ReleaseManifest and picks the download for one
 * target. parse stops at the first problem and returns its message. What it returns holds either a
 * platforms map or a single download, and entry_for relies on that. Downloads are checked only for
 * having text in url and signature; nothing is fetched or verified here.
 */
#include "updates/release_manifest.hpp"

#include <regex>

namespace glimmet::host::updates {

namespace {

using core::Failure;
using nlohmann::json;

// Two layers: the Result fails for a value of the wrong type, while the optional inside is empty
// when the field is missing or null.
core::Result<std::optional<std::string>, std::string> optional_text(const json& object,
                                                                    const char* name) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string())
    return Failure{std::string("the release manifest's \"") + name + "\" is not text"};
  return std::optional(it->get<std::string>());
}

std::optional<DownloadEntry> entry_from(const json& object) {
  if (!object.is_object()) return std::nullopt;
  auto url = object.find("url");
  auto signature = object.find("signature");
  if (url == object.end() || !url->is_string() || signature == object.end() ||
      !signature->is_string())
    return std::nullopt;
  return DownloadEntry{url->get<std::string>(), signature->get<std::string>()};
}

}  // namespace

bool is_rfc3339_date_time(std::string_view text) {
  // A time zone is required, so 2024-05-01T12:00:00 fails, and second 60 is allowed for leap
  // seconds. The static compiles the pattern once.
  static const std::regex pattern(
      R"(\d{4}-(0[1-9]|1[0-2])-(0[1-9]|[12]\d|3[01])[Tt ]([01]\d|2[0-3]):[0-5]\d:([0-5]\d|60)(\.\d+)?([Zz]|[+-]([01]\d|2[0-3]):[0-5]\d))");
  return std::regex_match(text.begin(), text.end(), pattern);
}

core::Result<ReleaseManifest, std::string> ReleaseManifest::parse(std::string_view body) {
  // With exceptions off, bad syntax gives a discarded value, which is no object either, so the
  // next line catches both cases.
  auto raw = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!raw.is_object()) return Failure{std::string("the release manifest is not a JSON object")};
  ReleaseManifest manifest;

  auto version = raw.find("version");
  if (version == raw.end() || !version->is_string())
    return Failure{std::string("the release manifest has no version")};
  manifest.version_text = version->get<std::string>();
  auto parsed_version = SemanticVersion::parse(manifest.version_text);
  // Quoted input is cut to 64 bytes to keep a huge value out of the message.
  if (!parsed_version)
    return Failure{"the release version \"" + manifest.version_text.substr(0, 64) +
                   "\" is not a semantic version"};
  manifest.version = *parsed_version;

  auto notes = optional_text(raw, "notes");
  if (!notes) return Failure{notes.error()};
  manifest.notes = *notes;
  auto pub_date = optional_text(raw, "pub_date");
  if (!pub_date) return Failure{pub_date.error()};
  // One star reaches the optional, two reach the text.
  if (*pub_date && !is_rfc3339_date_time(**pub_date))
    return Failure{std::string("the release manifest's pub_date is not an RFC 3339 date and time")};
  manifest.pub_date = *pub_date;

  auto platforms = raw.find("platforms");
  if (platforms != raw.end() && !platforms->is_null()) {
    if (!platforms->is_object())
      return Failure{std::string("the release manifest's platforms are not an object")};
    // Makes the map present even when it stays empty, so "platforms": {} still rules out the
    // top-level url.
    manifest.platforms.emplace();
    for (const auto& [key, value] : platforms->items()) {
      auto entry = entry_from(value);
      // One bad entry rejects the whole manifest, even if it is for another platform.
      if (!entry)
        return Failure{"the release manifest's entry \"" + key.substr(0, 64) +
                       "\" needs a url and a signature"};
      manifest.platforms->emplace(key, std::move(*entry));
    }
  } else {
    manifest.download = entry_from(raw);
    if (!manifest.download)
      return Failure{
          std::string("the release manifest has neither platforms nor a url and signature")};
  }
  // Moved last because platforms is an iterator into raw.
  manifest.raw = std::move(raw);
  return manifest;
}

core::Result<DownloadEntry, std::string> ReleaseManifest::entry_for(
    const UpdateTarget& target) const {
  // parse has made sure of download when platforms is absent, so the dereference holds for a
  // parsed manifest.
  if (!platforms) return *download;
  // For linux-x86_64 with kind run, linux-x86_64-run is tried before linux-x86_64. An empty kind
  // skips this step, as the key would end in a bare dash.
  if (!target.installer_kind.empty())
    if (auto it = platforms->find(target.name + "-" + target.installer_kind);
        it != platforms->end())
      return it->second;
  if (auto it = platforms->find(target.name); it != platforms->end()) return it->second;
  return Failure{"the release has no download for " + target.name};
}

}  // namespace glimmet::host::updates
