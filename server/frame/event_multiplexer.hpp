#pragma once
// Several event streams carried on one caller's stream: each channel is an
// EventStream of its own whose events go out with its id as the first member
// of their data ({"id": ..., ...}). Writes take turns, one event at a time,
// and each channel waits until its own event is written, so a slow reader
// holds every channel back with at most one event pending each. The caller
// going away is every channel's caller going away.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "server/frame/event_stream.hpp"

namespace glimmet::server {

class EventMultiplexer {
 public:
  explicit EventMultiplexer(EventStream& caller);
  ~EventMultiplexer();
  EventMultiplexer(const EventMultiplexer&) = delete;
  EventMultiplexer& operator=(const EventMultiplexer&) = delete;

  class Channel;
  // A channel for `id`; it lives as long as the multiplexer.
  Channel& add(std::string id);

  // The caller's stream is going away first (the service is shutting
  // down): nothing is written to it from now on.
  void detach();

 private:
  net::awaitable<bool> write(std::string_view event, std::string_view data);
  void pass_turn();
  void caller_gone();

  EventStream* caller_;
  std::vector<std::unique_ptr<Channel>> channels_;
  bool writing_ = false;
  // Writers waiting for their turn, oldest first; a waiter resumes when its
  // timer is cancelled.
  std::deque<std::shared_ptr<net::asio::steady_timer>> waiting_;
};

class EventMultiplexer::Channel final : public EventStream {
 public:
  Channel(EventMultiplexer& mux, std::string id);

  const std::string& id() const { return id_; }
  // The head status a stream of its own would have had, for the request log.
  int status() const { return status_; }

  void set_status(int status) override;
  bool started() const override { return started_; }
  net::awaitable<bool> send(std::string_view event, std::string_view data) override;
  void on_gone(std::function<void()> stop) override;
  bool gone() const override;

 private:
  friend class EventMultiplexer;
  // `data` with this channel's id put first.
  std::string tagged(std::string_view data) const;

  EventMultiplexer& mux_;
  std::string id_;
  std::string prefix_;  // {"id":<id>
  int status_ = 200;
  bool started_ = false;
  std::function<void()> stop_;
};

}  // namespace glimmet::server
