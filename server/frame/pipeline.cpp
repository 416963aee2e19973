/*
 * Takes a request from its head and body to a finished Answer. screen() judges the origin and
 * collects the CORS headers; respond() sends the path to the API, to a mounted service or to the
 * UI. API requests pass fixed stages: the body is checked, the token verified unless the path is
 * public, the account limit applied, and only then is a large body parsed and the handler run.
 * BodyStage carries what the check found to the later parse, which first reserves room for the
 * parsed form. Refusals along the way come back as ordinary answers, not as exceptions.
 */
#include "server/frame/pipeline.hpp"

#include <spdlog/spdlog.h>

#include <cctype>
#include <fstream>
#include <iterator>

#include "server/frame/account_limit.hpp"
#include "server/frame/api_error.hpp"
#include "server/frame/body_parser.hpp"
#include "server/frame/page_policy.hpp"
#include "server/frame/static_encoding.hpp"
#include "server/frame/timestamp.hpp"

namespace glimmet::server {
namespace {

constexpr std::string_view kJson = "application/json; charset=utf-8";

// Reachable without a token: exact paths only, so "/api/diagnostics/health/" is protected.
bool is_public_api_path(std::string_view path) {
  return path == "/api/config/google" || path == "/api/diagnostics/health";
}

// Invalid UTF-8 is replaced instead of throwing, so request text echoed in a message cannot make
// the error answer itself fail.
Answer json_answer(int status, const nlohmann::json& body) {
  return {status,
          {},
          std::string(kJson),
          body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

// "Bearer <token>", scheme case-insensitive, one or more blanks.
std::optional<std::string_view> bearer_token(std::string_view authorization) {
  // The result is a view into the header and lasts no longer than that. "Bearer  abc " gives
  // "abc"; "Bearerabc" is refused because no blank ends the scheme.
  constexpr std::string_view kScheme = "bearer";
  if (authorization.size() <= kScheme.size()) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(authorization[i])) != kScheme[i])
      return std::nullopt;
  auto rest = authorization.substr(kScheme.size());
  if (rest.empty() || (rest.front() != ' ' && rest.front() != '\t')) return std::nullopt;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  if (rest.empty()) return std::nullopt;
  return rest;
}

}  // namespace

Pipeline::Pipeline(const ServerConfig& config, Router& router, net::TokenVerifier& verifier)
    : config_(config),
      origins_(config.allowed_origins, config.own_origins, config.port, config.production),
      router_(router),
      verifier_(verifier),
      site_(config.static_dir) {}

// Gives an answer for a refused origin or an OPTIONS request, and nullopt otherwise. cors is
// filled before the 204 is made, since that answer carries no headers of its own.
std::optional<Answer> Pipeline::screen(const Header& head, net::Headers& cors) const {
  const auto origin = head[net::http::field::origin];
  // Looked up apart from the value, since a missing header and an empty one both read as empty
  // text: a request without Origin passes, an empty Origin is put to the policy like any other.
  const bool has_origin = head.find(net::http::field::origin) != head.end();
  if (has_origin && !origins_.allows(origin))
    return json_answer(403, {{"error", "ORIGIN_NOT_ALLOWED"}});
  if (has_origin) {
    cors.emplace_back("Access-Control-Allow-Origin", std::string(origin));
    cors.emplace_back("Vary", "Origin");
  }
  cors.emplace_back("Access-Control-Allow-Methods", std::string(kAllowMethods));
  cors.emplace_back("Access-Control-Allow-Headers", std::string(kAllowHeaders));
  if (head.method() == net::http::verb::options) return Answer{204, {}, {}, {}};
  return std::nullopt;
}

Answer Pipeline::error_answer(int status, const std::string& type, const std::string& message) {
  spdlog::error("Global API Error: {}: {}", type, message);
  return json_answer(status,
                     {{"error", type.empty() ? "Internal Server Error" : type},
                      {"message", message.empty() ? "An unexpected error occurred." : message}});
}

Answer Pipeline::body_too_large() {
  return error_answer(413, "PayloadTooLargeError", "request entity too large");
}

Answer Pipeline::service_busy() {
  auto answer = json_answer(
      503, {{"error", "SERVICE_BUSY"}, {"message", "The service is busy. Try again in a moment."}});
  answer.headers.emplace_back("Retry-After", "5");
  return answer;
}

net::awaitable<Answer> Pipeline::respond(const Header& head, std::string body,
                                         BodyBudget::Reservation& reservation, std::string peer,
                                         EventStream* events) const {
  const auto target = head.target();
  const auto question = target.find('?');
  const auto path = target.substr(0, question);
  const auto query =
      question == std::string_view::npos ? std::string_view{} : target.substr(question + 1);

  if (path.starts_with("/api/") || path == "/api") {
    // body and peer are moved from here, so this branch must return and not fall through to the
    // code below.
    auto pending =
        respond_api(head, path, query, std::move(body), reservation, std::move(peer), events);
    co_return co_await std::move(pending);
  }
  if (const auto* service = router_.find_mount(path)) {
    auto pending =
        respond_mounted(*service, head, path, query, std::move(body), reservation, std::move(peer));
    co_return co_await std::move(pending);
  }

  // Bodies are checked for every path; a malformed one ends the request here too.
  try {
    (void)check_body(head[net::http::field::content_type], body);
  } catch (const ApiError& e) {
    co_return error_answer(e.status(), e.type(), e.what());
  }
  auto answer = respond_ui(head, path);
  answer.logged = true;
  co_return answer;
}

// The first of two body stages. It leaves in stage either the parsed value or, for a large body or
// a route with a large field, the estimate and member range; parse_stage() tells the two apart by
// stage.parsed.
std::optional<Answer> Pipeline::check_stage(const Header& head, const std::string& body,
                                            BodyStage& stage) {
  const auto content_type = head[net::http::field::content_type];
  try {
    if (body.size() <= kParseAtOnce && stage.large_field_name.empty()) {
      stage.parsed = parse_body(content_type, body);
    } else {
      auto checked = check_body(content_type, body, stage.large_field_name);
      stage.estimate = checked.estimate;
      stage.member = checked.member;
    }
  } catch (const ApiError& e) {
    return error_answer(e.status(), e.type(), e.what());
  }
  return std::nullopt;
}

// The second stage. For a body not parsed before, the text moves into request.large_field when a
// member range was found and is released otherwise.
net::awaitable<std::optional<Answer>> Pipeline::parse_stage(const Header& head, std::string& body,
                                                            BodyStage& stage,
                                                            BodyBudget::Reservation& reservation,
                                                            ApiRequest& request) const {
  if (stage.parsed) {
    request.body = std::move(*stage.parsed);
    co_return std::nullopt;
  }
  const auto content_type = head[net::http::field::content_type];
  // This refers into stage and not into body, so it stays valid once body has been moved away.
  const auto& range = stage.member;
  // The estimate comes on top of what is already reserved, because text and parsed form exist side
  // by side while parsing: 10 MiB held and an estimate of 30 MiB ask for 40 MiB. When the growth
  // fails, fits_ever() chooses between 503, worth another try, and 413.
  const std::size_t estimate = stage.estimate;
  // The parsed form has its own room in the budget, or the request waits.
  if (!co_await reservation.grow_to(reservation.bytes() + estimate))
    co_return reservation.fits_ever(estimate) ? service_busy() : body_too_large();
  try {
    if (range) {
      request.body = parse_body(content_type, without_range(body, *range));
      request.large_field = LargeField{std::move(body), range->begin, range->end};
    } else {
      request.body = parse_body(content_type, body);
    }
  } catch (const ApiError& e) {
    co_return error_answer(e.status(), e.type(), e.what());
  }
  // Frees the text before the handler runs; clear() would usually keep the capacity.
  body = std::string();
  co_return std::nullopt;
}

net::awaitable<Answer> Pipeline::respond_api(const Header& head, std::string_view path,
                                             std::string_view query, std::string body,
                                             BodyBudget::Reservation& reservation, std::string peer,
                                             EventStream* events) const {
  const std::string path_text(path);
  ApiRequest request{head, path_text, std::string(query)};
  request.peer = std::move(peer);
  if (wants_event_stream(head[net::http::field::accept])) request.events = events;
  // No match is not refused yet: an unknown path still goes through the body and token checks, so
  // a caller without a token gets 401 rather than 404.
  const auto* route = router_.find(head.method_string(), path);

  // Stage 2 comes before the identity check: a malformed body is refused
  // first. A large body is only checked here and parsed once the caller is
  // known, so strangers never make the service build one.
  BodyStage stage;
  if (route) stage.large_field_name = route->options.large_string_field;
  if (auto refused = check_stage(head, body, stage)) co_return std::move(*refused);

  // On a public path request.user stays as it was built, with no verified claims in it, and
  // handlers there must not rely on it.
  if (!is_public_api_path(path)) {
    const auto token = bearer_token(head[net::http::field::authorization]);
    if (!token) {
      co_return json_answer(
          401, {{"error", "AUTH_REQUIRED"}, {"message", "Firebase authentication is required."}});
    }
    // Named before the co_await: GCC 12 mishandles string temporaries inside one.
    std::string bearer(*token);
    auto verdict = co_await verifier_.verify(std::move(bearer));
    if (!verdict) {
      spdlog::debug("Identity token refused: {}", core::to_string(verdict.error()));
      co_return json_answer(
          401, {{"error", "INVALID_AUTH"},
                {"message", "The Firebase authentication token is invalid or expired."}});
    }
    request.user = std::move(verdict.value());
  }

  if (route) {
    // Needs request.user, so it follows the token check, and it precedes the parse so that a
    // refused caller costs none. request.body is still the empty object here, even when stage
    // already holds a parsed value, and large_field is unset; a limit cannot be based on them.
    if (auto refused = over_account_limit(route->options, request)) {
      Answer answer{refused->status, std::move(refused->headers), std::move(refused->content_type),
                    std::move(refused->body)};
      answer.logged = true;
      co_return answer;
    }
  }

  Answer answer;
  if (route) {
    auto parsing = parse_stage(head, body, stage, reservation, request);
    if (auto refused = co_await std::move(parsing)) co_return std::move(*refused);
    try {
      auto response = co_await route->handler(request);
      // content_type moves into answer here, which is why the file below takes it from answer and
      // not from response.
      answer = {response.status, std::move(response.headers), std::move(response.content_type),
                std::move(response.body)};
      answer.streamed = response.streamed;
      if (response.file) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(*response.file, ec);
        answer.file = StaticFile{*response.file, answer.content_type, ec ? 0 : size};
        // Ownership passes to the answer, so a temporary file can outlive this coroutine.
        answer.file_owner = std::move(response.file_owner);
      }
    } catch (const ApiError& e) {
      // Caught ahead of the general case, so the handler's own status is kept instead of becoming
      // 500.
      answer = error_answer(e.status(), e.type(), e.what());
    } catch (const std::exception& e) {
      answer = error_answer(500, "Error", e.what());
    }
  } else if (path.starts_with("/api/")) {
    answer =
        json_answer(404, {{"error", "ENDPOINT_NOT_FOUND"},
                          {"message", "The API endpoint " + std::string(head.method_string()) +
                                          " " + std::string(head.target()) + " does not exist."}});
  } else {
    answer = respond_ui(head, path);  // "/api" itself is a UI path
  }
  answer.logged = true;
  co_return answer;
}

// The shorter path for mounted services: body check, parse and handler, with no token check or
// account limit. request.user and request.events keep their defaults, so a service cannot learn
// the caller from them.
net::awaitable<Answer> Pipeline::respond_mounted(const Handler& service, const Header& head,
                                                 std::string_view path, std::string_view query,
                                                 std::string body,
                                                 BodyBudget::Reservation& reservation,
                                                 std::string peer) const {
  ApiRequest request{head, std::string(path), std::string(query)};
  request.peer = std::move(peer);
  Answer answer;
  BodyStage stage;
  if (auto refused = check_stage(head, body, stage)) {
    answer = std::move(*refused);
  } else {
    auto parsing = parse_stage(head, body, stage, reservation, request);
    if (auto refused = co_await std::move(parsing)) {
      answer = std::move(*refused);
    } else {
      try {
        auto response = co_await service(request);
        answer = {response.status, std::move(response.headers), std::move(response.content_type),
                  std::move(response.body)};
      } catch (const ApiError& e) {
        answer = error_answer(e.status(), e.type(), e.what());
      } catch (const std::exception& e) {
        answer = error_answer(500, "Error", e.what());
      }
    }
  }
  answer.logged = true;
  co_return answer;
}

// Outside production this is a fixed 404. Otherwise the headers are gathered first, and the file
// is attached only when the caller's copy is out of date, so GET and HEAD share one path.
Answer Pipeline::respond_ui(const Header& head, std::string_view path) const {
  const auto method = head.method();
  const bool readable = method == net::http::verb::get || method == net::http::verb::head;
  if (!config_.production) {
    return {404,
            {},
            "text/plain; charset=utf-8",
            "The UI is served by its development server in development mode "
            "(SERVICE_ENV=production serves dist/).\n"};
  }
  if (!readable) {
    return {404,
            {},
            "text/plain; charset=utf-8",
            "Cannot " + std::string(head.method_string()) + " " + std::string(path) + "\n"};
  }
  auto file = site_.resolve(path);
  if (!file) file = site_.index();  // client-side routes such as /app, /u/<handle>
  if (!file)
    return {404, {}, "text/plain; charset=utf-8", "The UI has not been built (run make build).\n"};

  Answer answer;
  answer.content_type = file->content_type;
  // The policy is made from the page itself, not from a compressed copy.
  if (file->content_type.starts_with("text/html"))
    answer.headers.emplace_back("Content-Security-Policy", page_policy(*file));
  // The ETag belongs to the representation chosen here, and If-None-Match is compared with that
  // same one. Last-Modified and Cache-Control come from the original file.
  auto sent = representation_for(*file, head[net::http::field::accept_encoding]);
  answer.headers.emplace_back("ETag", sent.file.etag);
  answer.headers.emplace_back("Last-Modified", file->last_modified);
  answer.headers.emplace_back("Cache-Control", cache_control_for(*file));
  if (sent.varies) answer.headers.emplace_back("Vary", "Accept-Encoding");
  if (!sent.encoding.empty()) answer.headers.emplace_back("Content-Encoding", sent.encoding);
  if (matches_etag(head[net::http::field::if_none_match], sent.file.etag)) {
    // Returns before a file is attached, so the 304 has its headers and no body.
    answer.status = 304;
    return answer;
  }
  answer.file = std::move(sent.file);
  return answer;
}

// Remembers the policy by path and ETag, so a page is read and hashed again only when its ETag
// changes or the map was emptied. The lock covers the read as well, so two requests do not work
// out the same policy at once.
std::string Pipeline::page_policy(const StaticFile& page) const {
  const auto key = page.path.string() + " " + page.etag;
  std::lock_guard lock(policies_mutex_);
  if (const auto it = policies_.find(key); it != policies_.end()) return it->second;
  std::ifstream in(page.path, std::ios::binary);
  std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto policy = content_security_policy(html);
  // Tested before the insert, so the map holds at most 65 entries; the next new key then empties
  // it first.
  if (policies_.size() > 64) policies_.clear();  // a rebuilt UI leaves old entries behind
  policies_.emplace(key, policy);
  return policy;
}

void Pipeline::log_request(const Header& head, int status,
                           std::chrono::steady_clock::duration elapsed) {
  // Cut off, not rounded: 1999 microseconds are logged as 1ms.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  spdlog::info("[{}] {} {} {} ({}ms)", iso8601_now(), head.method_string(), head.target(), status,
               ms);
}

}  // namespace glimmet::server
