#pragma once
// POST /api/transcribe and POST /api/extract-document: an attached file,
// base64 in JSON, turned into text for the personas.

#include <memory>

#include "server/common/workers.hpp"
#include "server/frame/api_server.hpp"

namespace glimmet::server {

void add_media_endpoints(Router& router, ServiceContext& context, std::shared_ptr<Workers> workers);

}  // namespace glimmet::server
