#pragma once
// POST /api/feedback/email: the feedback form's record, mailed to the team.

#include <memory>

#include "server/frame/api_server.hpp"
#include "server/mail/mail_queue.hpp"

namespace glimmet::server {

// The plain-text mail body for a feedback record.
std::string feedback_text(const nlohmann::json& record);

void add_feedback_endpoint(Router& router, std::shared_ptr<MailQueue> mail);

}  // namespace glimmet::server
