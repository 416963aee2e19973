#include "tests/support/http_client.hpp"

#include <strings.h>

namespace glimmet::testing {
namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// Returns the first match; has_header() tells an empty value from a missing header.
std::string Reply::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (same_name(key, name)) return value;
  return {};
}

bool Reply::has_header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (same_name(key, name)) return true;
  return false;
}

Reply http_request(unsigned short port, const Request& request) {
  using namespace glimmet::net;
  asio::io_context io;
  beast::tcp_stream stream(io);
  stream.expires_after(request.timeout);
  stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));

  http::request<http::string_body> req;
  req.method_string(request.method);
  req.target(request.target);
  req.version(11);
  req.set(http::field::host, request.host);
  // set() replaces a field of the same name, so a caller's Host header overrides the one above.
  for (const auto& [name, value] : request.headers) req.set(name, value);
  // A POST with an empty body still gets its Content-Length of 0 this way.
  if (!request.body.empty() || request.method == "POST") {
    req.body() = request.body;
    req.prepare_payload();
  }
  http::write(stream, req);

  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(256u << 20);
  // An answer to HEAD may announce a length but carries no body; without this the parser would
  // wait for one.
  if (request.method == "HEAD") parser.skip(true);
  boost::system::error_code ec;
  http::read(stream, buffer, parser, ec);
  Reply reply;
  if (ec) {
    reply.closed = true;
    return reply;
  }
  auto res = parser.release();
  reply.status = static_cast<int>(res.result_int());
  for (const auto& field : res) reply.headers.emplace_back(field.name_string(), field.value());
  reply.body = std::move(res.body());
  return reply;
}

}  // namespace glimmet::testing
