// Live queries by long polling: POST /cloud/v1/listen answers at once with
// the current result when the target changed after the client's version
// (or the client has none yet), else when it next changes, else with
// {"changed":false} when the poll's time is up. A client resumes after a
// dropped connection by polling again with the last version it received.
// Once the caller's daily write quota is spent, polls answer
// resource-exhausted.
#include "cloud/cloud_service.hpp"
#include "cloud/documents/wire.hpp"
#include "cloud/request_fields.hpp"

namespace glimmet::cloud {
namespace {

constexpr std::int64_t kDefaultWaitMs = 25'000;  // under common proxies' idle limits
constexpr std::int64_t kMaxWaitMs = 55'000;

struct Target {
  std::optional<documents::DocumentPath> document;
  std::optional<documents::Query> query;
  listen::WatchKey key;
};

Target parse_target(const nlohmann::json& body) {
  RequestFields f(body, {"document", "query"});
  Target target;
  if (f.has("document") == f.has("query"))
    f.fail("A target is exactly one of \"document\" and \"query\".");
  if (f.has("document")) {
    target.document = documents::parse_document_path(f.text("document"));
    target.key = target.document->path;
  } else {
    target.query = documents::parse_query(f.value("query"));
    target.key = target.query->collection;
  }
  return target;
}

}  // namespace

void add_listen_routes(Routes& routes, CloudContext& context) {
  auto& c = context;
  routes.add("POST", "/v1/listen", [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
    RequestFields f(r.body, {"target", "since", "waitMs"});
    const auto target = parse_target(f.value("target"));
    std::optional<std::int64_t> since;
    if (const auto* value = f.optional("since"); value && !value->is_null()) {
      if (!value->is_number_integer() || value->get<std::int64_t>() < 0)
        f.fail("\"since\" must be a version from an earlier answer.");
      since = value->get<std::int64_t>();
    }
    std::int64_t wait_ms = kDefaultWaitMs;
    if (const auto* value = f.optional("waitMs")) {
      if (!value->is_number_integer() || value->get<std::int64_t>() < 0 ||
          value->get<std::int64_t>() > kMaxWaitMs)
        f.fail("\"waitMs\" must be a whole number from 0 to 55000.");
      wait_ms = value->get<std::int64_t>();
    }
    // Checked on every poll: a token that has expired ends the subscription.
    const auto caller = c.auth.caller_from_header(r.header[net::http::field::authorization]);
    // An account that has spent today's writes is refused live updates too,
    // as the hosted service does once its quota is used up.
    auto pending_quota = c.documents.require_quota_left(caller);
    co_await std::move(pending_quota);

    if (since && !c.hub.changed_since(target.key, *since)) {
      // Refuse before waiting: even when a document changes is not for everyone.
      if (target.document) {
        auto pending_get = c.documents.get(caller, *target.document);
        (void)co_await std::move(pending_get);
      } else {
        auto pending_query = c.documents.query(caller, *target.query);
        (void)co_await std::move(pending_query);
      }
      auto pending_wait = c.hub.wait(target.key, *since, std::chrono::milliseconds(wait_ms));
      const bool changed = co_await std::move(pending_wait);
      if (!changed) co_return json_response({{"version", *since}, {"changed", false}});
    }
    if (target.document) {
      auto pending_document = c.documents.get(caller, *target.document);
      auto read = co_await std::move(pending_document);
      co_return json_response(
          {{"version", read.version}, {"changed", true}, {"document", read.snapshot.to_json()}});
    }
    auto pending_results = c.documents.query(caller, *target.query);
    auto read = co_await std::move(pending_results);
    nlohmann::json docs = nlohmann::json::array();
    for (const auto& doc : read.documents) docs.push_back(doc.to_json());
    co_return json_response(
        {{"version", read.version}, {"changed", true}, {"documents", std::move(docs)}});
  });
}

}  // namespace glimmet::cloud
