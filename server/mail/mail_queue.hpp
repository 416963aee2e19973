#pragma once
// Outgoing mail on threads of its own, with a bounded number of messages
// waiting: a slow or unreachable mail server holds up only mail, never the
// document reading and archiving that share the service's worker pool, and a
// flood of messages is refused instead of piling up.

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "server/common/workers.hpp"
#include "server/mail/mail_transport.hpp"

namespace glimmet::server {

struct MailQueueSettings {
  std::size_t capacity = 20;  // messages sending or waiting to be sent
  std::size_t senders = 2;    // threads talking to the mail server

  // MAIL_QUEUE_LIMIT.
  static MailQueueSettings from_env();
};

class MailQueue {
 public:
  MailQueue(std::shared_ptr<const MailTransport> transport, MailQueueSettings settings);

  // nullopt once sent, else the reason (a full queue among them).
  net::awaitable<std::optional<std::string>> send(MailMessage message);
  const std::string& sender() const { return transport_->sender(); }

 private:
  std::shared_ptr<const MailTransport> transport_;
  MailQueueSettings settings_;
  std::atomic<std::size_t> queued_{0};
  Workers senders_;
};

}  // namespace glimmet::server
