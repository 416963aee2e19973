#include "server/frame/static_encoding.hpp"

#include <strings.h>
#include <sys/stat.h>

#include <array>
#include <charconv>
#include <optional>
#include <string>

namespace glimmet::server {
namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool same_word(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Calls `each(item)` for every element of a comma-separated header list.
template <class Each>
void for_each_item(std::string_view list, Each each) {
  while (!list.empty()) {
    const auto comma = list.find(',');
    const auto item = trim(list.substr(0, comma));
    if (!item.empty()) each(item);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
}

// "q=0.5" among a coding's parameters; 1 when absent, 0 when unreadable.
double quality_of(std::string_view parameters) {
  double quality = 1;
  while (!parameters.empty()) {
    const auto semicolon = parameters.find(';');
    const auto parameter = trim(parameters.substr(0, semicolon));
    if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') &&
        parameter[1] == '=') {
      const auto value = parameter.substr(2);
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), quality);
      if (error != std::errc{} || end != value.data() + value.size() || quality < 0 || quality > 1)
        quality = 0;
    }
    if (semicolon == std::string_view::npos) break;
    parameters.remove_prefix(semicolon + 1);
  }
  return quality;
}

// The copy of `file` stored as `suffix`, when it may stand in for it.
std::optional<StaticFile> stored_copy(const StaticFile& file, std::string_view suffix,
                                      std::string_view coding) {
  auto path = file.path;
  path += std::string(suffix);
  struct stat copy {};
  struct stat original {};
  if (::lstat(path.c_str(), &copy) != 0 || !S_ISREG(copy.st_mode)) return std::nullopt;
  if (::stat(file.path.c_str(), &original) != 0) return std::nullopt;
  // A copy older than its file was left behind by an earlier build.
  if (copy.st_mtim.tv_sec < original.st_mtim.tv_sec ||
      (copy.st_mtim.tv_sec == original.st_mtim.tv_sec &&
       copy.st_mtim.tv_nsec < original.st_mtim.tv_nsec))
    return std::nullopt;
  StaticFile out = file;
  out.path = std::move(path);
  out.size = static_cast<std::uintmax_t>(copy.st_size);
  // The copy's tag names its coding, so caches never mix the two forms.
  const auto quote = out.etag.rfind('"');
  out.etag.insert(quote == std::string::npos ? out.etag.size() : quote, "-" + std::string(coding));
  return out;
}

// The quality an Accept-Encoding value gives `coding` (0 when refused or not
// named, "*" standing for the codings it does not name).
double accepted_quality(std::string_view accept_encoding, std::string_view coding) {
  std::optional<double> named;
  std::optional<double> any;
  for_each_item(accept_encoding, [&](std::string_view item) {
    const auto semicolon = item.find(';');
    const auto name = trim(item.substr(0, semicolon));
    const double quality =
        semicolon == std::string_view::npos ? 1 : quality_of(item.substr(semicolon + 1));
    if (same_word(name, coding) || (same_word(coding, "gzip") && same_word(name, "x-gzip")))
      named = quality;
    else if (name == "*")
      any = quality;
  });
  return named.value_or(any.value_or(0));
}

}  // namespace

Representation representation_for(const StaticFile& file, std::string_view accept_encoding) {
  struct Coding {
    std::string_view name;
    std::string_view suffix;
  };
  // Brotli first: it is the smaller, so it wins a tie.
  static constexpr std::array<Coding, 2> kCodings{{{"br", ".br"}, {"gzip", ".gz"}}};
  Representation best{file, "", false};
  double best_quality = 0;
  for (const auto& coding : kCodings) {
    auto copy = stored_copy(file, coding.suffix, coding.name);
    if (!copy) continue;
    best.varies = true;
    const double quality = accepted_quality(accept_encoding, coding.name);
    if (quality <= best_quality) continue;
    best_quality = quality;
    best.file = std::move(*copy);
    best.encoding = coding.name;
  }
  return best;
}

bool matches_etag(std::string_view if_none_match, std::string_view etag) {
  const auto opaque = [](std::string_view tag) {
    return tag.starts_with("W/") ? tag.substr(2) : tag;
  };
  bool matched = false;
  for_each_item(if_none_match, [&](std::string_view item) {
    matched = matched || item == "*" || opaque(item) == opaque(etag);
  });
  return matched;
}

std::string_view cache_control_for(const StaticFile& file) {
  if (file.immutable) return "public, max-age=31536000, immutable";
  if (file.content_type.starts_with("text/html")) return "no-cache";
  return "public, max-age=86400";
}

}  // namespace glimmet::server
