#pragma once
// GET /api/download-clean-project: the project archive, for administrators only.

#include <memory>

#include "server/common/workers.hpp"
#include "server/frame/api_server.hpp"

namespace glimmet::server {

// An administrator: a verified e-mail address on the ADMIN_EMAILS list.
bool is_administrator(const nlohmann::json& claims);

void add_download_endpoint(Router& router, std::shared_ptr<Workers> workers);

}  // namespace glimmet::server
