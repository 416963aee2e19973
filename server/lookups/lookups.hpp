#pragma once
// Look-up relays: OMDb movies, OpenRouteService route summaries, and the
// calendar API relay for calls a browser cannot make itself.

#include "server/frame/api_server.hpp"

namespace glimmet::server {

void add_lookup_endpoints(Router& router, ServiceContext& context);

net::awaitable<ApiResponse> omdb_lookup(ApiRequest& request, ServiceContext& context);
net::awaitable<ApiResponse> route_summary(ApiRequest& request, ServiceContext& context);
net::awaitable<ApiResponse> calendar_relay(ApiRequest& request, ServiceContext& context);

}  // namespace glimmet::server
