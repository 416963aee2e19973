// Live queries by long polling: POST /cloud/v1/listen answers at once with
// the current result when the target changed after the client's version
// (or the client has none yet), else when it next changes, else with
// {"changed":false} when the poll's time is up. A client resumes after a
// dropped connection by polling again with the last version it received.
// Once the caller's daily write quota is spent, polls answer
// resource-exhausted.
#include "cloud/cloud_service.hpp"
#include "cloud/documents/wire.hpp"

namespace glimmet::cloud {

void add_listen_routes(Routes& routes, CloudContext& context) {
  auto& c = context;
  routes.add("POST", "/v1/listen", [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
    const auto target = documents::parse_listen(r.body);
    const auto& since = target.since;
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
      auto pending_wait = c.hub.wait(target.key, *since, std::chrono::milliseconds(target.wait_ms));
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
