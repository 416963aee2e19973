#pragma once
// Server-sent events to a caller that asked for them (Accept:
// text/event-stream): the head goes out with the first event, each event is
// written before the next is taken (a slow reader holds the writer back,
// nothing piles up), and the caller closing its connection is noticed at once.

#include <functional>
#include <string_view>

#include "core/net/asio.hpp"

namespace glimmet::server {

class EventStream {
 public:
  virtual ~EventStream() = default;

  // The status of the head; only before the first event.
  virtual void set_status(int status) = 0;
  // Whether the head has gone out.
  virtual bool started() const = 0;
  // Writes one event (`data` on as many data lines as it has lines) and
  // waits until it is written; false once the caller has gone.
  virtual net::awaitable<bool> send(std::string_view event, std::string_view data) = 0;
  // Runs `stop` as soon as the caller closes its connection (at once when it
  // already has); an empty function stops watching for it.
  virtual void on_gone(std::function<void()> stop) = 0;
  virtual bool gone() const = 0;
};

// Whether the request's Accept header asks for server-sent events.
bool wants_event_stream(std::string_view accept);

// Ends `events` with the "error" event of a failed answer: its JSON body
// (other bodies as its "error" text) with "status" added, and `status` as
// the head's when nothing has been sent yet.
net::awaitable<void> send_error_event(EventStream& events, int status, std::string_view body);

}  // namespace glimmet::server
