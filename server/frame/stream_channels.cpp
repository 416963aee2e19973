#include "server/frame/stream_channels.hpp"

#include <chrono>
#include <unordered_set>

#include "server/frame/account_limit.hpp"
#include "server/frame/api_error.hpp"
#include "server/frame/event_multiplexer.hpp"
#include "server/frame/pipeline.hpp"

namespace glimmet::server {
namespace {

using Clock = std::chrono::steady_clock;

struct ChannelOrder {
  std::string id;
  const Route* route = nullptr;
  Header head;  // the request's head with the channel's path as its target
  nlohmann::json body;
  net::Claims user;
  std::string peer;
};

[[noreturn]] void refuse(const std::string& message) {
  throw ApiError(400, "INVALID_CHANNELS", message);
}

// The channels of the body, whose own bodies are moved out of it.
std::vector<ChannelOrder> read_orders(const Router& router, ApiRequest& request) {
  auto& body = request.body;
  const auto channels = body.is_object() ? body.find("channels") : body.end();
  if (channels == body.end() || !channels->is_array() || channels->empty())
    refuse("The body must list its channels: {\"channels\": [{\"id\", \"endpoint\", \"body\"}]}.");
  if (channels->size() > kMaxStreamChannels)
    refuse("At most " + std::to_string(kMaxStreamChannels) + " channels are carried at once.");
  std::vector<ChannelOrder> orders;
  std::unordered_set<std::string> ids;
  for (auto& channel : *channels) {
    const auto* id = channel.is_object() && channel.contains("id") ? &channel["id"] : nullptr;
    if (!id || !id->is_string() || id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > 64)
      refuse("Each channel needs an \"id\": a string of 1 to 64 characters.");
    if (!ids.insert(id->get<std::string>()).second)
      refuse("Two channels share the id \"" + id->get<std::string>() + "\".");
    const auto endpoint = channel.value("endpoint", nlohmann::json()).is_string()
                              ? channel["endpoint"].get<std::string>()
                              : std::string();
    const auto* route = router.find("POST", endpoint);
    if (!route || !route->options.streams)
      refuse("Channel \"" + id->get<std::string>() + "\" names no streaming endpoint.");
    if (!channel.contains("body") || !channel["body"].is_object())
      refuse("Channel \"" + id->get<std::string>() + "\" needs a \"body\" object.");
    ChannelOrder order{id->get<std::string>(),     route,        request.header,
                       std::move(channel["body"]), request.user, request.peer};
    order.head.target(endpoint);
    orders.push_back(std::move(order));
  }
  return orders;
}

ApiResponse failed(Answer answer) {
  ApiResponse response;
  response.status = answer.status;
  response.body = std::move(answer.body);
  return response;
}

// One channel, answered as its route answers a stream of its own.
net::awaitable<void> run_channel(ChannelOrder& order, EventMultiplexer::Channel& channel) {
  const auto started = Clock::now();
  ApiRequest request{order.head, std::string(order.head.target()), {}};
  request.body = std::move(order.body);
  request.user = std::move(order.user);
  request.peer = std::move(order.peer);
  request.events = &channel;
  std::optional<ApiResponse> whole;
  if (auto refused = over_account_limit(order.route->options, request)) {
    whole = std::move(*refused);
  } else {
    try {
      auto response = co_await order.route->handler(request);
      if (!response.streamed) whole = std::move(response);
    } catch (const ApiError& e) {
      whole = failed(Pipeline::error_answer(e.status(), e.type(), e.what()));
    } catch (const std::exception& e) {
      whole = failed(Pipeline::error_answer(500, "Error", e.what()));
    }
  }
  // An answer that did not go out as events closes the channel as a stream
  // of its own would have been closed.
  if (whole && !channel.gone()) {
    if (whole->status == 200)
      co_await channel.send("done", whole->body);
    else
      co_await send_error_event(channel, whole->status, whole->body);
  }
  Pipeline::log_request(order.head, channel.status(), Clock::now() - started);
}

// What the channels share with the request; held by each channel's
// coroutine as well, so none outlives what it writes to.
struct Fanout {
  explicit Fanout(EventStream& caller) : mux(caller) {}
  EventMultiplexer mux;
  std::vector<ChannelOrder> orders;
  std::size_t running = 0;
  std::optional<net::asio::steady_timer> all_ended;
};

// Lets go of the caller's stream when the request's coroutine ends, even
// when it is destroyed without finishing (the service shutting down).
struct Detach {
  std::shared_ptr<Fanout> fanout;
  ~Detach() { fanout->mux.detach(); }
};

}  // namespace

Handler stream_channels_handler(const Router& router) {
  return [&router](ApiRequest& request) -> net::awaitable<ApiResponse> {
    if (!request.events) {
      co_return ApiResponse::json(406, {{"error", "EVENT_STREAM_REQUIRED"},
                                        {"message",
                                         "This endpoint answers as server-sent events only "
                                         "(Accept: text/event-stream)."}});
    }
    auto fanout = std::make_shared<Fanout>(*request.events);
    Detach detach{fanout};
    fanout->orders = read_orders(router, request);
    const auto executor = co_await net::asio::this_coro::executor;
    fanout->all_ended.emplace(executor, net::asio::steady_timer::time_point::max());
    fanout->running = fanout->orders.size();
    for (auto& order : fanout->orders) {
      auto& channel = fanout->mux.add(order.id);
      // On this request's strand, beside one another.
      net::asio::co_spawn(
          executor,
          [fanout, &order, &channel]() -> net::awaitable<void> {
            co_await run_channel(order, channel);
          },
          [fanout](std::exception_ptr) {
            if (--fanout->running == 0) fanout->all_ended->cancel();
          });
    }
    if (fanout->running > 0) {
      boost::system::error_code ec;
      co_await fanout->all_ended->async_wait(
          net::asio::redirect_error(net::asio::use_awaitable, ec));
    }
    ApiResponse answer;
    answer.streamed = true;
    co_return answer;
  };
}

}  // namespace glimmet::server
