/*
 * Binds each look-up path to the function that answers it. The lambdas keep a reference to the
 * context, so it must outlive the router's handlers; sports_config() returns a plain response and
 * is wrapped in a coroutine to fit.
 */
#include "server/lookups/lookups.hpp"

namespace glimmet::server {

void add_lookup_endpoints(Router& router, ServiceContext& context) {
  router.add("GET", "/api/omdb",
             [&context](ApiRequest& request) { return omdb_lookup(request, context); });
  router.add("GET", "/api/sportsdb",
             [&context](ApiRequest& request) { return sportsdb_lookup(request, context); });
  router.add("GET", "/api/config/sports",
             [](ApiRequest&) -> net::awaitable<ApiResponse> { co_return sports_config(); });
  router.add("POST", "/api/openrouteservice/route",
             [&context](ApiRequest& request) { return route_summary(request, context); });
  router.add("POST", "/api/calendar/proxy",
             [&context](ApiRequest& request) { return calendar_relay(request, context); });
}

}  // namespace glimmet::server
