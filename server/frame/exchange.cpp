/*
 * Splits a query string into decoded parameters and builds JSON answers.
 */
#include "server/frame/exchange.hpp"

#include "core/net/url.hpp"

namespace glimmet::server {

std::multimap<std::string, std::string> ApiRequest::query_params() const {
  std::multimap<std::string, std::string> params;
  std::string_view rest = query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const auto pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const auto eq = pair.find('=');
    auto name = net::url_decode(pair.substr(0, eq), true);
    auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                              : net::url_decode(pair.substr(eq + 1), true);
    // A pair with a malformed escape is dropped, unlike in parse_form(), which keeps its raw text.
    // "a=1&a=2&b" gives a twice and b with an empty value.
    if (name && value) params.emplace(std::move(*name), std::move(*value));
  }
  return params;
}

ApiResponse ApiResponse::json(int status, const nlohmann::json& value) {
  ApiResponse response;
  response.status = status;
  // The replace handler turns invalid UTF-8 into U+FFFD; the default one would throw.
  response.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return response;
}

}  // namespace glimmet::server
