#pragma once
// POST /api/feedback/email: the feedback form's record, mailed to the team.

#include <memory>

#include "server/common/workers.hpp"
#include "server/frame/api_server.hpp"
#include "server/mail/mail_transport.hpp"

namespace glimmet::server {

// The plain-text mail body for a feedback record.
std::string feedback_text(const nlohmann::json& record);

void add_feedback_endpoint(Router& router, std::shared_ptr<const MailTransport> transport,
                           std::shared_ptr<Workers> workers);

}  // namespace glimmet::server
