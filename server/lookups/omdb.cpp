// GET /api/omdb: exactly one of s, t or i, relayed with the key.
#include <spdlog/spdlog.h>

#include "core/env.hpp"
#include "core/net/url.hpp"
#include "server/common/secret_mask.hpp"
#include "server/common/settings.hpp"
#include "server/lookups/lookups.hpp"

namespace glimmet::server {
namespace {

constexpr std::size_t kMaxQueryChars = 200;

}  // namespace

// Continuation bytes have the form 10xxxxxx and are skipped, so each character counts once by its
// lead byte: "né" is three bytes and counts 2. The text is not checked for valid UTF-8.
std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

net::awaitable<ApiResponse> omdb_lookup(ApiRequest& request, ServiceContext& context) {
  const auto key = core::env_trimmed("OMDB_API_KEY");
  if (!key) co_return ApiResponse::json(503, {{"error", "MOVIE_SERVICE_UNAVAILABLE"}});

  const auto params = request.query_params();
  std::vector<std::pair<std::string, std::string>> selectors;
  for (const char* name : {"s", "t", "i"}) {
    // A repeated name is passed over like an absent one: "s=a&s=b" selects nothing and is refused,
    // while "s=&t=Alien" leaves t alone and passes.
    if (params.count(name) != 1) continue;
    const auto& value = params.find(name)->second;
    if (!value.empty()) selectors.emplace_back(name, value);
  }
  if (selectors.size() != 1 || utf8_length(selectors[0].second) > kMaxQueryChars)
    co_return ApiResponse::json(400, {{"error", "INVALID_MOVIE_QUERY"}});

  auto url = settings::omdb_url();
  // The configured address may already carry a query, in which case the selector is joined to it
  // with "&".
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += selectors[0].first + "=" + net::url_encode(selectors[0].second);
  url += "&apikey=" + net::url_encode(*key);
  // Any other plot value is ignored, not refused.
  if (const auto plot = params.find("plot");
      plot != params.end() && (plot->second == "full" || plot->second == "short"))
    url += "&plot=" + plot->second;

  net::HttpRequest call;
  call.url = std::move(url);
  call.timeout = std::chrono::seconds(10);
  call.max_response_bytes = 2u << 20;
  auto outcome = co_await context.http.send(std::move(call));
  if (!outcome || !outcome->success()) {
    // The request's URL carries the key, so the text is masked before it reaches the log.
    spdlog::warn("OMDb look-up failed: {}",
                 mask_secrets(outcome ? std::to_string(outcome->status) : outcome.error().message));
    co_return ApiResponse::json(502, {{"error", "MOVIE_SERVICE_FAILED"}});
  }
  const auto parsed = nlohmann::json::parse(outcome->body, nullptr, false);
  // A 200 is given only for a body that parses; the JSON itself is relayed whatever it says.
  if (parsed.is_discarded()) co_return ApiResponse::json(502, {{"error", "MOVIE_SERVICE_FAILED"}});
  co_return ApiResponse::json(200, parsed);
}

}  // namespace glimmet::server
