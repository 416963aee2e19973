#pragma once
// A small blocking HTTP/1.1 client for services on this machine's loopback:
// one request per connection, the whole answer read into memory.

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/net/http_client.hpp"

namespace glimmet::testing {

struct Reply {
  int status = 0;
  net::Headers headers;
  std::string body;
  bool closed = false;  // the service closed the connection without an answer

  // The first header of that name (case-insensitive), or "".
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
  nlohmann::json json() const { return nlohmann::json::parse(body); }
};

struct Request {
  std::string method = "GET";
  std::string target;
  net::Headers headers;
  std::string body;  // sent with its length when not empty, and always for POST
  std::string host = "localhost";
  std::chrono::seconds timeout{10};
};

// Sends `request` to 127.0.0.1:`port`. A connection closed without an answer
// comes back as Reply::closed; a service that does not listen is an exception.
Reply http_request(unsigned short port, const Request& request);

}  // namespace glimmet::testing
