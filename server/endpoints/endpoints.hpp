#pragma once
#include "server/frame/api_server.hpp"

namespace glimmet::server {

// GET /api/diagnostics/health and GET /api/config/google: the two public endpoints.
void add_public_endpoints(Router& router, ServiceContext& context);

// Every endpoint of the service.
void add_all_endpoints(ApiServer& server);

}  // namespace glimmet::server
