#pragma once
// The seven chat relays: one turn in, the provider's reply text out.

#include "server/frame/api_server.hpp"

namespace glimmet::server {

void add_chat_relays(Router& router, ServiceContext& context);

// Each relay, mounted by add_chat_relays.
net::awaitable<ApiResponse> gemini_chat(ApiRequest& request, ServiceContext& context);
net::awaitable<ApiResponse> openai_chat(ApiRequest& request, ServiceContext& context);
net::awaitable<ApiResponse> copilot_chat(ApiRequest& request, ServiceContext& context);
net::awaitable<ApiResponse> deepseek_chat(ApiRequest& request, ServiceContext& context);
net::awaitable<ApiResponse> claude_chat(ApiRequest& request, ServiceContext& context);
net::awaitable<ApiResponse> llama_chat(ApiRequest& request, ServiceContext& context);
net::awaitable<ApiResponse> grok_chat(ApiRequest& request, ServiceContext& context);

}  // namespace glimmet::server
