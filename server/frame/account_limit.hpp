#pragma once
// A route's requests-per-account limit, applied to one request.

#include <optional>

#include "server/frame/router.hpp"

namespace glimmet::server {

// The 429 answer (with Retry-After) when the signed-in caller is over the
// route's limit; nullopt when it is admitted, has no limit or no account.
std::optional<ApiResponse> over_account_limit(const RouteOptions& options,
                                              const ApiRequest& request);

}  // namespace glimmet::server
