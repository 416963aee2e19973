#pragma once
// Several streamed requests carried on one: the body lists channels, each
// an id, the path of a streaming route and the body that route takes
// ({"channels": [{"id": "a", "endpoint": "/api/openai/chat", "body": {...}}]}).
// The channels run at once; their events go out on one event stream with
// the channel's id first in each event's data, and each channel ends with
// the closing event its route would have sent on a stream of its own. Every
// channel passes its route's per-account limit and gets its own request log
// line; the caller leaving ends every channel.

#include "server/frame/router.hpp"

namespace glimmet::server {

// At most this many channels in one request.
inline constexpr std::size_t kMaxStreamChannels = 16;

// The endpoint's handler; `router` holds the routes the channels name.
Handler stream_channels_handler(const Router& router);

}  // namespace glimmet::server
