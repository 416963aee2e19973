/*
 * Sends mail through a shared transport on the senders_ pool, while an atomic count bounds how
 * many messages are held at once.
 */
#include "server/mail/mail_queue.hpp"

#include <charconv>

#include "core/env.hpp"

namespace glimmet::server {

MailQueueSettings MailQueueSettings::from_env() {
  MailQueueSettings settings;
  if (const auto text = core::env_value("MAIL_QUEUE_LIMIT")) {
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a positive number: "50x", "-5" and "0" all keep the default.
    if (ec == std::errc{} && end == text->data() + text->size() && value > 0)
      settings.capacity = value;
  }
  return settings;
}

MailQueue::MailQueue(std::shared_ptr<const MailTransport> transport, MailQueueSettings settings)
    : transport_(std::move(transport)), settings_(settings), senders_(settings.senders) {}

net::awaitable<std::optional<std::string>> MailQueue::send(MailMessage message_in) {
  auto message = std::move(message_in);
  // The count covers messages being sent as well as waiting ones. With a capacity of 2, earlier
  // counts 0 and 1 pass; the third caller sees 2, takes its increment back and is refused.
  if (queued_.fetch_add(1) >= settings_.capacity) {
    --queued_;
    co_return std::string("the mail queue is full");
  }
  const auto& transport = *transport_;
  // Named, not a temporary: GCC 12 destroys temporaries of a co_await
  // expression twice.
  auto job = [&transport, &message] { return transport.send(message); };
  auto pending = senders_.run(std::move(job));
  auto failure = co_await std::move(pending);
  --queued_;
  co_return failure;
}

}  // namespace glimmet::server
