/*
 * Builds the headers that tell a browser how to treat the service's answers, above all a content
 * security policy derived from the page's own markup. content_security_policy() finds script tags
 * by a plain text search that ignores case, not with a full HTML parser. A tag with a src adds
 * that address's origin, a closed tag without one adds the hash of its text, and both kinds join
 * one sorted set that feeds script-src.
 */
#include "server/frame/page_policy.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

#include "core/base64.hpp"
#include "core/sha256.hpp"

namespace glimmet::server {
namespace {

// The word must be given in lower case, since only the text's side is folded.
bool iequal_at(std::string_view text, std::size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

std::size_t ifind(std::string_view text, std::string_view word, std::size_t from) {
  for (std::size_t at = from; at + word.size() <= text.size(); ++at)
    if (iequal_at(text, at, word)) return at;
  return std::string_view::npos;
}

// The value of attribute `name` in a tag's text ("<script src=... async>").
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
  for (std::size_t at = ifind(tag, name, 0); at != std::string_view::npos;
       at = ifind(tag, name, at + 1)) {
    // A blank must stand before the name, so that data-src is not read as src.
    const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    std::size_t i = at + name.size();
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (!starts || i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const auto end = tag.find(tag[i], i + 1);
      // A missing closing quote takes the rest of the tag, as substr() with npos runs to the end.
      return std::string(tag.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
    }
    const auto end = tag.find_first_of(" \t\r\n>", i);
    return std::string(tag.substr(i, end == std::string_view::npos ? end : end - i));
  }
  return std::nullopt;
}

// "https://accounts.google.com/gsi/client" -> "https://accounts.google.com";
// relative addresses are the service's own.
std::optional<std::string> origin_of(std::string_view url) {
  for (std::string_view scheme : {"https://", "http://"}) {
    if (!iequal_at(url, 0, scheme)) continue;
    const auto end = url.find_first_of("/?#", scheme.size());
    // For the address above, the first '/' after the scheme is at 27, which keeps 8 characters of
    // scheme and 19 of host.
    auto origin = std::string(url.substr(0, end));
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Only what a source expression may hold: no quotes, blanks or semicolons.
    if (origin.find_first_of(" ;,'\"") != std::string::npos) return std::nullopt;
    return origin;
  }
  return std::nullopt;
}

}  // namespace

const net::Headers& security_headers() {
  // Built once, on the first call, and shared by reference afterwards.
  static const net::Headers headers = {
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "DENY"},
      {"Referrer-Policy", "strict-origin-when-cross-origin"},
  };
  return headers;
}

std::string content_security_policy(std::string_view html) {
  std::set<std::string> script_sources;
  for (std::size_t at = ifind(html, "<script", 0); at != std::string_view::npos;
       at = ifind(html, "<script", at + 1)) {
    const auto tag_end = html.find('>', at);
    if (tag_end == std::string_view::npos) break;
    const auto tag = html.substr(at, tag_end - at);
    const auto close = ifind(html, "</script", tag_end + 1);
    if (const auto src = attribute(tag, "src")) {
      // Relative addresses give no origin and need no entry, as 'self' covers them.
      if (auto origin = origin_of(*src)) script_sources.insert(std::move(*origin));
    } else if (close != std::string_view::npos) {
      // The browser hashes the exact text between the tags, so blanks and line breaks count and
      // nothing may be trimmed here.
      const auto digest = core::sha256(html.substr(tag_end + 1, close - tag_end - 1));
      script_sources.insert("'sha256-" +
                            core::base64_encode(std::string_view(
                                reinterpret_cast<const char*>(digest.data()), digest.size())) +
                            "'");
    }
    // Goes on from the closing tag, so the text "<script" inside a script's own code is not taken
    // for another tag.
    if (close != std::string_view::npos) at = close;
  }
  std::string scripts = "'self'";
  // The set drops duplicates and fixes the order, so one page gives the same policy each time.
  for (const auto& source : script_sources) scripts += " " + source;
  // Outside services the page talks to are deployment settings of the UI,
  // and in tests loopback stand-ins: any https address, and loopback.
  constexpr std::string_view kOutside = "https: http://localhost:* http://127.0.0.1:*";
  std::string policy;
  policy += "default-src 'self'; ";
  policy += "script-src " + scripts + "; ";
  policy += "style-src 'self' 'unsafe-inline' https:; ";
  policy += "img-src 'self' data: blob: https: http:; ";
  policy += "media-src 'self' data: blob: " + std::string(kOutside) + "; ";
  policy += "font-src 'self' data: https:; ";
  policy += "connect-src 'self' " + std::string(kOutside) + "; ";
  policy += "frame-src 'self' " + std::string(kOutside) + "; ";
  policy += "worker-src 'self' blob:; ";
  policy += "object-src 'none'; base-uri 'self'; form-action 'self'; frame-ancestors 'none'";
  return policy;
}

}  // namespace glimmet::server
