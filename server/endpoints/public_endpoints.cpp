#include <spdlog/spdlog.h>

#include "core/env.hpp"
#include "server/endpoints/endpoints.hpp"

namespace glimmet::server {
namespace {

// A client id shown in logs: enough to recognise it, not the whole value.
std::string preview(const std::optional<std::string>& value, std::string_view absent) {
  if (!value) return std::string(absent);
  return value->substr(0, 15) + "...";
}

ApiResponse google_config() {
  const auto calendar = core::env_value("GOOGLE_CALENDAR_CLIENT_ID");
  const auto misspelt = core::env_value("GOOGLE_CALENDER_CLIENT_ID");
  const auto& chosen = calendar ? calendar : misspelt;
  const char* preferred = calendar   ? "GOOGLE_CALENDAR_CLIENT_ID"
                          : misspelt ? "GOOGLE_CALENDER_CLIENT_ID"
                                     : "none";

  spdlog::info("[CALENDAR_DIAGNOSTIC] [/api/config/google] called. Current environment state:");
  spdlog::info("  GOOGLE_CALENDAR_CLIENT_ID: {}", preview(calendar, "undefined"));
  spdlog::info("  GOOGLE_CALENDER_CLIENT_ID: {}", preview(misspelt, "undefined"));
  spdlog::info("  Selected client id: {}", preview(chosen, "none"));

  nlohmann::ordered_json answer = {
      {"clientId", chosen.value_or("")},
      {"diagnostics",
       {{"hasCalendarClientId", calendar.has_value()},
        {"hasCalenderClientId", misspelt.has_value()},
        {"preferred", preferred}}},
  };
  ApiResponse response;
  response.body = answer.dump();
  return response;
}

}  // namespace

void add_public_endpoints(Router& router, ServiceContext& context) {
  router.add("GET", "/api/diagnostics/health",
             [&context](ApiRequest&) -> net::awaitable<ApiResponse> {
               context.status.update_from_env();
               ApiResponse response;
               response.body = context.status.to_json_text();
               co_return response;
             });
  router.add("GET", "/api/config/google",
             [](ApiRequest&) -> net::awaitable<ApiResponse> { co_return google_config(); });
}

}  // namespace glimmet::server
