#include "server/frame/account_limit.hpp"

namespace glimmet::server {

std::optional<ApiResponse> over_account_limit(const RouteOptions& options,
                                              const ApiRequest& request) {
  if (!options.account_limit || !request.user) return std::nullopt;
  const auto& limit = *options.account_limit;
  const auto wait = limit.rate->admit(request.user->value("sub", ""));
  if (!wait) return std::nullopt;
  const auto refusal = rate_limit_answer(limit.what, *wait);
  auto answer = ApiResponse::json(429, {{"error", refusal.error},
                                        {"code", "RATE_LIMITED"},
                                        {"retryAfterSeconds", refusal.retry_after.count()}});
  answer.headers.emplace_back("Retry-After", std::to_string(refusal.retry_after.count()));
  return answer;
}

}  // namespace glimmet::server
