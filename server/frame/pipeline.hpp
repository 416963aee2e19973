#pragma once
// The order every request passes through: origin check and CORS, body
// parsing, identity check, request log, endpoints, error answers, and the UI.
// The connection code reads and writes; this decides what to answer.

#include <chrono>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/net/token_verifier.hpp"
#include "server/frame/body_budget.hpp"
#include "server/frame/config.hpp"
#include "server/frame/origin_policy.hpp"
#include "server/frame/router.hpp"
#include "server/frame/static_site.hpp"

namespace glimmet::server {

struct Answer {
  int status = 200;
  net::Headers headers;  // besides Content-Type
  std::string content_type;
  std::string body;
  std::optional<StaticFile> file;    // sent instead of body when set
  std::shared_ptr<void> file_owner;  // kept until the answer has been sent
  bool logged = false;               // passed the identity check: gets a request log line
  bool streamed = false;             // already sent as server-sent events
};

class Pipeline {
 public:
  Pipeline(const ServerConfig& config, Router& router, net::TokenVerifier& verifier);

  // Origin check on the head alone; an answer means the request ends here
  // (refused origin or preflight). Fills `cors` for the answers that follow.
  std::optional<Answer> screen(const Header& head, net::Headers& cors) const;

  // Everything after the body has arrived. The body's room in the budget
  // grows for its parsed form; `peer` is the connection's remote address;
  // `events` lets an API endpoint answer a caller that asks for them as
  // server-sent events.
  net::awaitable<Answer> respond(const Header& head, std::string body,
                                 BodyBudget::Reservation& reservation, std::string peer,
                                 EventStream* events = nullptr) const;

  // The answer for a body over the limit, decided before reading it.
  static Answer body_too_large();
  // The answer when the service holds all it may (bodies, connections).
  static Answer service_busy();

  // Bodies up to this size are parsed before the identity check, as they
  // come; larger ones are checked there and parsed after it.
  static constexpr std::size_t kParseAtOnce = 256 * 1024;

  // The request log line, written once the answer has been sent.
  static void log_request(const Header& head, int status,
                          std::chrono::steady_clock::duration elapsed);
  // The JSON answer of a failed request, logged as it is made.
  static Answer error_answer(int status, const std::string& type, const std::string& message);

 private:
  // A body between its check (before the identity check) and its parsing.
  struct BodyStage {
    std::string large_field_name;
    std::optional<nlohmann::json> parsed;  // small bodies, parsed at once
    std::size_t estimate = 0;              // large ones: room their parsed form needs
    std::optional<TextRange> member;       // where the large string member is
  };
  static std::optional<Answer> check_stage(const Header& head, const std::string& body,
                                           BodyStage& stage);
  net::awaitable<std::optional<Answer>> parse_stage(const Header& head, std::string& body,
                                                    BodyStage& stage,
                                                    BodyBudget::Reservation& reservation,
                                                    ApiRequest& request) const;
  net::awaitable<Answer> respond_api(const Header& head, std::string_view path,
                                     std::string_view query, std::string body,
                                     BodyBudget::Reservation& reservation, std::string peer,
                                     EventStream* events) const;
  net::awaitable<Answer> respond_mounted(const Handler& service, const Header& head,
                                         std::string_view path, std::string_view query,
                                         std::string body, BodyBudget::Reservation& reservation,
                                         std::string peer) const;
  Answer respond_ui(const Header& head, std::string_view path) const;
  // The Content-Security-Policy of a page of the UI, made once per version of it.
  std::string page_policy(const StaticFile& page) const;

  const ServerConfig& config_;
  OriginPolicy origins_;
  Router& router_;
  net::TokenVerifier& verifier_;
  StaticSite site_;
  mutable std::mutex policies_mutex_;
  mutable std::unordered_map<std::string, std::string> policies_;
};

}  // namespace glimmet::server
