// GET /api/sportsdb?search=<one of TheSportsDB's v1 searches>&<its parameter>=<value>:
// the search relayed with the private key the service holds (SPORTSDB_API_KEY).
// TheSportsDB puts the key in the request's path, so a browser asking it
// directly would show the key; with the public key the browser still does.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>

#include "core/env.hpp"
#include "core/net/url.hpp"
#include "server/common/secret_mask.hpp"
#include "server/common/settings.hpp"
#include "server/lookups/lookups.hpp"

namespace glimmet::server {
namespace {

constexpr std::size_t kMaxQueryChars = 200;

struct Search {
  std::string_view name;       // the file TheSportsDB answers, without ".php"
  std::string_view parameter;  // what it is asked with
};

constexpr std::array<Search, 5> kSearches{{
    {"searchteams", "t"},
    {"searchplayers", "p"},
    {"searchleagues", "l"},
    {"searchevents", "e"},
    {"eventsnext", "id"},
}};

}  // namespace

ApiResponse sports_config() {
  return ApiResponse::json(200, {{"relay", core::env_trimmed("SPORTSDB_API_KEY").has_value()}});
}

net::awaitable<ApiResponse> sportsdb_lookup(ApiRequest& request, ServiceContext& context) {
  const auto key = core::env_trimmed("SPORTSDB_API_KEY");
  if (!key) co_return ApiResponse::json(503, {{"error", "SPORTS_SERVICE_UNAVAILABLE"}});

  const auto params = request.query_params();
  const auto invalid = ApiResponse::json(400, {{"error", "INVALID_SPORTS_QUERY"}});
  if (params.count("search") != 1) co_return invalid;
  const auto asked = params.find("search")->second;
  const auto search = std::find_if(kSearches.begin(), kSearches.end(),
                                   [&](const Search& s) { return s.name == asked; });
  if (search == kSearches.end()) co_return invalid;
  const std::string parameter(search->parameter);
  if (params.count(parameter) != 1) co_return invalid;
  const auto& value = params.find(parameter)->second;
  if (value.empty() || utf8_length(value) > kMaxQueryChars) co_return invalid;

  net::HttpRequest call;
  call.url = settings::sportsdb_base() + "/" + net::url_encode(*key) + "/" + std::string(asked) +
             ".php?" + parameter + "=" + net::url_encode(value);
  call.timeout = std::chrono::seconds(10);
  call.max_response_bytes = 2u << 20;
  auto outcome = co_await context.http.send(std::move(call));
  if (!outcome || !outcome->success()) {
    spdlog::warn("TheSportsDB look-up failed: {}",
                 mask_secrets(outcome ? std::to_string(outcome->status) : outcome.error().message));
    co_return ApiResponse::json(502, {{"error", "SPORTS_SERVICE_FAILED"}});
  }
  const auto parsed = nlohmann::json::parse(outcome->body, nullptr, false);
  if (!parsed.is_object()) co_return ApiResponse::json(502, {{"error", "SPORTS_SERVICE_FAILED"}});
  co_return ApiResponse::json(200, parsed);
}

}  // namespace glimmet::server
