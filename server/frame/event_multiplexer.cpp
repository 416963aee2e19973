#include "server/frame/event_multiplexer.hpp"

#include <nlohmann/json.hpp>

namespace glimmet::server {
using nlohmann::json;

namespace {

std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

EventMultiplexer::EventMultiplexer(EventStream& caller) : caller_(&caller) {
  caller_->on_gone([this] { caller_gone(); });
}

EventMultiplexer::~EventMultiplexer() { detach(); }

void EventMultiplexer::detach() {
  if (caller_) caller_->on_gone({});
  caller_ = nullptr;
}

EventMultiplexer::Channel& EventMultiplexer::add(std::string id) {
  channels_.push_back(std::make_unique<Channel>(*this, std::move(id)));
  return *channels_.back();
}

void EventMultiplexer::caller_gone() {
  for (auto& channel : channels_)
    if (auto stop = std::exchange(channel->stop_, {})) stop();
}

net::awaitable<bool> EventMultiplexer::write(std::string_view event, std::string_view data) {
  if (writing_) {
    // GCC 12 mishandles temporaries inside co_await expressions: name them first.
    const auto executor = co_await net::asio::this_coro::executor;
    auto turn = std::make_shared<net::asio::steady_timer>(
        executor, net::asio::steady_timer::time_point::max());
    waiting_.push_back(turn);
    boost::system::error_code ec;
    co_await turn->async_wait(net::asio::redirect_error(net::asio::use_awaitable, ec));
    // Woken by pass_turn: the turn is this writer's now.
  }
  writing_ = true;
  bool written = false;
  if (caller_ && !caller_->gone()) written = co_await caller_->send(event, data);
  pass_turn();
  co_return written;
}

void EventMultiplexer::pass_turn() {
  while (!waiting_.empty()) {
    auto next = std::move(waiting_.front());
    waiting_.pop_front();
    // A waiter whose coroutine was destroyed (shutdown) holds no copy.
    if (next.use_count() > 1) {
      next->cancel();
      return;
    }
  }
  writing_ = false;
}

EventMultiplexer::Channel::Channel(EventMultiplexer& mux, std::string id)
    : mux_(mux), id_(std::move(id)), prefix_("{\"id\":" + dump(json(id_))) {}

void EventMultiplexer::Channel::set_status(int status) {
  if (!started_) status_ = status;
}

bool EventMultiplexer::Channel::gone() const {
  return mux_.caller_ == nullptr || mux_.caller_->gone();
}

void EventMultiplexer::Channel::on_gone(std::function<void()> stop) {
  if (gone() && stop) {
    stop();
    return;
  }
  stop_ = std::move(stop);
}

std::string EventMultiplexer::Channel::tagged(std::string_view data) const {
  // Pieces and whole replies ({"text": ...} or {}) are spliced as they are.
  if (data == "{}") return prefix_ + "}";
  if (data.starts_with("{\"text\":") && data.ends_with("}"))
    return prefix_ + "," + std::string(data.substr(1));
  // Anything else is read: an object's members follow the id (an "id" of its
  // own gives way), other data rides along as the value of "data".
  auto value = nlohmann::ordered_json::parse(data, nullptr, false);
  nlohmann::ordered_json out = {{"id", id_}};
  if (value.is_object()) {
    for (auto& [name, member] : value.items())
      if (name != "id") out[name] = std::move(member);
  } else {
    out["data"] = value.is_discarded() ? nlohmann::ordered_json(std::string(data)) : value;
  }
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

net::awaitable<bool> EventMultiplexer::Channel::send(std::string_view event,
                                                     std::string_view data) {
  if (gone()) co_return false;
  started_ = true;
  const auto text = tagged(data);
  co_return co_await mux_.write(event, text);
}

}  // namespace glimmet::server
