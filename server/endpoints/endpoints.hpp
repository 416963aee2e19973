#pragma once
#include "server/frame/api_server.hpp"

namespace glimmet::server {

// GET /api/diagnostics/health and GET /api/config/google: the two public endpoints.
void add_public_endpoints(Router& router, ServiceContext& context);

// GET /api/account/role: whether the signed-in caller is an administrator
// (a verified address on ADMIN_EMAILS), so the UI learns it from the service.
void add_account_role_endpoint(Router& router);

// Every endpoint of the service.
void add_all_endpoints(ApiServer& server);

}  // namespace glimmet::server
