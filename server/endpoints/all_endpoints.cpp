#include <algorithm>
#include <thread>

#include "server/common/workers.hpp"
#include "server/download/download_endpoint.hpp"
#include "server/endpoints/endpoints.hpp"
#include "server/lookups/lookups.hpp"
#include "server/mail/feedback.hpp"
#include "server/media/media_endpoints.hpp"
#include "server/relays/chat_relays.hpp"

namespace glimmet::server {

void add_all_endpoints(ApiServer& server) {
  auto& router = server.router();
  auto& context = server.context();
  // Shared by the endpoints that block (documents, archives); owned by their
  // handlers, so it lives exactly as long as the routes. Mail has its own.
  const auto threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  auto workers = std::make_shared<Workers>(threads);
  // The mail account is read once, at start.
  auto mail =
      std::make_shared<MailQueue>(std::make_shared<const MailTransport>(MailSettings::from_env()),
                                  MailQueueSettings::from_env());

  add_public_endpoints(router, context);
  add_chat_relays(router, context);
  add_media_endpoints(router, context, workers);
  add_lookup_endpoints(router, context);
  add_feedback_endpoint(router, mail);
  add_download_endpoint(router, workers);
  add_account_role_endpoint(router);

  // What one account may spend of the operator's keys and mail each minute.
  const auto limits = AccountLimits::from_env();
  router.limit(
      [](std::string_view path) { return path.starts_with("/api/") && path.ends_with("/chat"); },
      {"chat requests", std::make_shared<RateLimit>(limits.chat)});
  router.limit([](std::string_view path) { return path == "/api/transcribe"; },
               {"transcriptions", std::make_shared<RateLimit>(limits.transcribe)});
  router.limit([](std::string_view path) { return path == "/api/extract-document"; },
               {"documents", std::make_shared<RateLimit>(limits.extract)});
  router.limit([](std::string_view path) { return path == "/api/feedback/email"; },
               {"feedback mails", std::make_shared<RateLimit>(limits.feedback)});
}

}  // namespace glimmet::server
