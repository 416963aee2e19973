// Live queries by long polling: POST /cloud/v1/listen carries every target a
// client follows, each with the version it last received. The answer comes
// at once with the current result of every target that changed after its
// version (or has none yet), else as soon as a commit touches one of them,
// else empty when the poll's time is up. A client resumes after a dropped
// connection by polling again with the versions it holds. Once the caller's
// daily write quota is spent, polls answer resource-exhausted.
#include "cloud/cloud_service.hpp"
#include "cloud/documents/wire.hpp"

namespace glimmet::cloud {
namespace {

using documents::ListenPoll;
using documents::PolledTarget;

void append_error(std::string& out, const CloudError& error) {
  out.append("\"error\":");
  out.append(nlohmann::json({{"code", error.code()}, {"message", error.what()}}).dump());
}

void append_result(std::string& out, const PolledTarget& polled, std::int64_t version,
                   const documents::TargetRead* read) {
  out.append("{\"id\":").append(nlohmann::json(polled.id).dump()).push_back(',');
  const auto& error = polled.error ? polled.error : read->error;
  if (error) {
    append_error(out, *error);
  } else {
    out.append("\"version\":").append(std::to_string(version)).push_back(',');
    if (polled.target.document) {
      out.append("\"document\":");
      read->document.append_json(out);
    } else {
      documents::append_documents(out, read->matches);
    }
  }
  out.push_back('}');
}

// The answer of the single-target form: {"version","changed",...}.
ApiResponse single_answer(const PolledTarget& polled, const documents::TargetsRead* read) {
  if (polled.error) throw *polled.error;
  if (!read) return json_response({{"version", *polled.since}, {"changed", false}});
  const auto& result = read->results.front();
  if (result.error) throw *result.error;
  std::string body = "{\"version\":" + std::to_string(read->version) + ",\"changed\":true,";
  if (polled.target.document) {
    body.append("\"document\":");
    result.document.append_json(body);
  } else {
    documents::append_documents(body, result.matches);
  }
  body.push_back('}');
  return raw_json_response(std::move(body));
}

std::vector<documents::Target> targets_of(const ListenPoll& poll,
                                          const std::vector<std::size_t>& which) {
  std::vector<documents::Target> targets;
  targets.reserve(which.size());
  for (const auto i : which) targets.push_back(poll.targets[i].target);
  return targets;
}

}  // namespace

void add_listen_routes(Routes& routes, CloudContext& context) {
  auto& c = context;
  routes.add("POST", "/v1/listen", [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
    auto poll = documents::parse_listen(r.body);
    // Checked on every poll: a token that has expired ends the subscriptions.
    const auto caller = c.auth.caller_from_header(r.header[net::http::field::authorization]);
    // An account that has spent today's writes is refused live updates too,
    // as the hosted service does once its quota is used up.
    auto pending_quota = c.documents.require_quota_left(caller);
    co_await std::move(pending_quota);

    // Targets answered now, and those that wait for a change.
    std::vector<std::size_t> due, waiting;
    for (std::size_t i = 0; i < poll.targets.size(); ++i) {
      const auto& t = poll.targets[i];
      if (t.error) continue;
      (!t.since || c.hub.changed_since(t.key, *t.since) ? due : waiting).push_back(i);
    }

    if (due.empty() && !waiting.empty()) {
      // Refuse before waiting: even when a document changes is not for everyone.
      auto pending_access = c.documents.read_targets(caller, targets_of(poll, waiting), true);
      const auto access = co_await std::move(pending_access);
      std::vector<listen::ChangeHub::Watch> watches;
      for (std::size_t k = 0; k < waiting.size(); ++k) {
        auto& t = poll.targets[waiting[k]];
        if (access.results[k].error) {
          t.error = access.results[k].error;
        } else {
          watches.push_back({t.key, *t.since});
        }
      }
      const bool refused = watches.size() != waiting.size();
      if (poll.single && refused) throw *poll.targets.front().error;
      if (!refused) {
        auto pending_wait = c.hub.wait(std::move(watches), std::chrono::milliseconds(poll.wait_ms));
        const bool changed = co_await std::move(pending_wait);
        if (changed)
          for (const auto i : waiting)
            if (c.hub.changed_since(poll.targets[i].key, *poll.targets[i].since)) due.push_back(i);
      }
    }

    std::optional<documents::TargetsRead> read;
    if (!due.empty()) {
      auto pending_read = c.documents.read_targets(caller, targets_of(poll, due), false);
      read = co_await std::move(pending_read);
    }
    if (poll.single) co_return single_answer(poll.targets.front(), read ? &*read : nullptr);

    std::string body = "{\"results\":[";
    bool first = true;
    auto next = [&] {
      if (!first) body.push_back(',');
      first = false;
    };
    for (const auto& t : poll.targets)
      if (t.error) {
        next();
        append_result(body, t, 0, nullptr);
      }
    for (std::size_t k = 0; k < due.size(); ++k) {
      next();
      append_result(body, poll.targets[due[k]], read->version, &read->results[k]);
    }
    body.append("]}");
    co_return raw_json_response(std::move(body));
  });
}

}  // namespace glimmet::cloud
