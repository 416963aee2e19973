#include "server/download/download_endpoint.hpp"
#include "server/endpoints/endpoints.hpp"

namespace glimmet::server {

void add_account_role_endpoint(Router& router) {
  router.add("GET", "/api/account/role", [](ApiRequest& request) -> net::awaitable<ApiResponse> {
    // Only the caller's own standing: the list itself stays on the service.
    const bool administrator = request.user && is_administrator(*request.user);
    co_return ApiResponse::json(200, {{"administrator", administrator}});
  });
}

}  // namespace glimmet::server
