#pragma once
// Look-up relays: OMDb movies, TheSportsDB with a private key, OpenRouteService
// route summaries, and the calendar API relay for calls a browser cannot make
// itself.

#include "server/frame/api_server.hpp"

namespace glimmet::server {

void add_lookup_endpoints(Router& router, ServiceContext& context);

net::awaitable<ApiResponse> omdb_lookup(ApiRequest& request, ServiceContext& context);
net::awaitable<ApiResponse> sportsdb_lookup(ApiRequest& request, ServiceContext& context);
// {"relay": true} when the service holds a private TheSportsDB key.
ApiResponse sports_config();

// Characters, not bytes, of UTF-8 text: a query in any script gets the same room.
std::size_t utf8_length(std::string_view text);
net::awaitable<ApiResponse> route_summary(ApiRequest& request, ServiceContext& context);
net::awaitable<ApiResponse> calendar_relay(ApiRequest& request, ServiceContext& context);

}  // namespace glimmet::server
