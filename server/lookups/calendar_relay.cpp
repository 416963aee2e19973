// POST /api/calendar/proxy: a calendar API call made on the browser's behalf.
// Only the calendar hosts can be reached, only the headers such a call needs
// are forwarded, and redirects are answered as they are, never followed.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

#include "core/net/url.hpp"
#include "core/text.hpp"
#include "server/common/json_fields.hpp"
#include "server/common/settings.hpp"
#include "server/lookups/lookups.hpp"

namespace glimmet::server {
namespace {

constexpr std::string_view kTag = "[CALENDAR_DIAGNOSTIC] [/api/calendar/proxy]";

// "scheme:" at the start, as an absolute address has it.
bool has_scheme(std::string_view text) {
  // Only the text before the first colon is judged. "/cal?at=10:30" fails because it starts with a
  // slash, while "example.com:443/x" passes with "example.com" as its scheme and is turned down
  // later by the http/https test.
  const auto colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos || !std::isalpha((unsigned char)text[0]))
    return false;
  return std::all_of(text.begin(), text.begin() + colon, [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

// Only the host part is lower-cased here; the scheme stays as parse_url() gives it. The result has
// to equal a configured origin character for character, so a longer host that merely begins with
// an allowed one does not match.
std::string origin_of(const net::Url& url) {
  return url.scheme + "://" + core::ascii_lower(url.host_header());
}

// Names compare without regard to case, so "AUTHORIZATION" passes. A value holding CR, LF or NUL
// is dropped, since a line break would start another header. The explicit length 3 keeps the NUL
// in the search set; without it the view would end before it.
bool forwardable(const std::string& name, const nlohmann::json& value) {
  const auto key = core::ascii_lower(name);
  if (key != "authorization" && key != "content-type" && key != "accept") return false;
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

ApiResponse bad_request(const char* error) { return ApiResponse::json(400, {{"error", error}}); }

}  // namespace

net::awaitable<ApiResponse> calendar_relay(ApiRequest& request, ServiceContext& context) {
  const auto& body = request.body;
  const auto target = string_field(body, "url");
  if (!target || target->empty()) {
    spdlog::error("{} error: Missing target URL", kTag);
    co_return bad_request("Missing target URL");
  }
  if (!has_scheme(*target)) co_return bad_request("Invalid target URL");
  // has_scheme() has already proved that a colon exists, so find() cannot return npos here.
  const auto scheme = core::ascii_lower(target->substr(0, target->find(':')));
  if (scheme != "https" && scheme != "http")
    co_return bad_request("Calendar target is not allowed");
  const auto url = net::parse_url(*target);
  if (!url || url->host.empty()) co_return bad_request("Invalid target URL");
  const auto allowed = settings::calendar_origins();
  if (std::find(allowed.begin(), allowed.end(), origin_of(*url)) == allowed.end())
    co_return bad_request("Calendar target is not allowed");

  // A missing method means GET, and "patch" is accepted as PATCH.
  auto method = string_field(body, "method").value_or("GET");
  std::transform(method.begin(), method.end(), method.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (method != "GET" && method != "POST" && method != "PUT" && method != "PATCH" &&
      method != "DELETE")
    co_return bad_request("Invalid method");

  net::HttpRequest call;
  call.method = method;
  call.url = *target;
  call.timeout = std::chrono::seconds(60);
  // Headers that fail forwardable() are left out silently; the call still goes ahead without them.
  if (const auto* headers = field(body, "headers"); headers && headers->is_object())
    for (const auto& [name, value] : headers->items())
      if (forwardable(name, value)) call.headers.emplace_back(name, value.get<std::string>());
  call.headers.emplace_back("User-Agent", "GlimmetDen-Server");
  // A string is sent as it stands, and any other value as its JSON text, with invalid UTF-8
  // replaced because dump() would otherwise throw. Absent or null leaves the body unset. No
  // Content-Type is derived from the body, so the caller has to name one in "headers".
  if (const auto* given = field(body, "body"); given && !given->is_null()) {
    call.body = given->is_string()
                    ? given->get<std::string>()
                    : given->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    spdlog::info("{} {} {} - Body Length: {} bytes", kTag, method, url->host, call.body.size());
  }

  auto outcome = co_await context.http.send(std::move(call));
  // Only a call that got no answer becomes a 500 here; an error status from the calendar host goes
  // on to the caller below.
  if (!outcome) {
    spdlog::error("[CALENDAR_DIAGNOSTIC] [Calendar Proxy Error]: {}", outcome.error().message);
    co_return ApiResponse::json(
        500, {{"error", "Proxy call failed"}, {"message", outcome.error().message}});
  }
  const auto& answer = *outcome;
  spdlog::info("{} downstream answered {} {} ({} bytes)", kTag, answer.status, answer.reason,
               answer.body.size());
  if (!answer.success())
    spdlog::error("{} downstream error body: {}", kTag, answer.body.substr(0, 500));

  const int status = safe_status(answer.status);
  // With exceptions off, text that is not JSON comes back as a discarded value. An empty body is
  // such a case, so it goes out as empty plain text with the downstream status.
  const auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
  if (!parsed.is_discarded()) co_return ApiResponse::json(status, parsed);
  ApiResponse text;
  text.status = status;
  text.content_type = "text/plain; charset=utf-8";
  text.body = answer.body;
  co_return text;
}

}  // namespace glimmet::server
