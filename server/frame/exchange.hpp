#pragma once
// What an endpoint sees of a request, and what it answers.

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/net/asio.hpp"
#include "core/net/token_verifier.hpp"
#include "server/frame/event_stream.hpp"
#include "server/frame/large_field.hpp"

namespace glimmet::server {

using Header = net::http::request_header<>;

struct ApiRequest {
  const Header& header;
  std::string path;   // without the query
  std::string query;  // without the '?'
  nlohmann::json body = nlohmann::json::object();
  net::Claims user;  // the verified identity-token claims on protected paths
  std::string peer;  // the connection's remote address
  // The route's large string member, left in the body's text (RouteOptions).
  std::optional<LargeField> large_field;
  // Set when the caller asked for server-sent events and the endpoint may
  // answer that way; null for whole answers.
  EventStream* events = nullptr;

  std::string_view method() const { return header.method_string(); }
  std::string_view target() const { return header.target(); }
  // Query parameters; a name given several times keeps every value.
  std::multimap<std::string, std::string> query_params() const;
};

struct ApiResponse {
  int status = 200;
  std::string content_type = "application/json; charset=utf-8";
  std::string body;
  net::Headers headers;
  // A file sent as the body instead (archives too big to hold in memory);
  // file_owner is released once it has been sent (a temporary file's deleter).
  std::optional<std::filesystem::path> file;
  std::shared_ptr<void> file_owner;
  // The answer went out as events through ApiRequest::events; `status` is
  // the head's, for the request log.
  bool streamed = false;

  static ApiResponse json(int status, const nlohmann::json& value);
};

using Handler = std::function<net::awaitable<ApiResponse>(ApiRequest&)>;

}  // namespace glimmet::server
