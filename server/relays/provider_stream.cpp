/*
 * Runs three streaming calls over one ProviderEvents, which holds the provider's stream, the event
 * parser and a queue of parsed events. A call opens the stream, then pulls events until an end
 * mark, an error or the end of the body. It picks the text out in its provider's format, sends it
 * on with delta() and also collects it for the return value. Provider failures come back as
 * values, while a vanished caller leaves as a thrown CallerGone. open() has to succeed before
 * next(), which reads through the stream that open() stored.
 */
#include "server/relays/provider_stream.hpp"

#include <deque>

#include "server/common/json_fields.hpp"
#include "server/common/settings.hpp"
#include "server/relays/gemini_client.hpp"
#include "server/relays/sse_reader.hpp"

namespace glimmet::server {
using nlohmann::json;

namespace {

// A provider's error answer is read whole, up to this much.
constexpr std::size_t kErrorBodyLimit = 1u << 20;

std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// One streamed provider answer, event by event, tied to the caller: the
// caller going away cancels the provider request at once.
class ProviderEvents {
 public:
  explicit ProviderEvents(EventStream& caller)
      : caller_(caller), cancellation_(std::make_shared<net::Cancellation>()) {
    // The handler holds its own share of the cancellation and does not capture `this`, so it stays
    // valid whatever happens to this object.
    caller_.on_gone([cancellation = cancellation_] { cancellation->cancel(); });
  }
  // Takes the handler off again, so a caller leaving after the relay has ended no longer cancels
  // anything. The EventStream must outlive this object.
  ~ProviderEvents() { caller_.on_gone({}); }
  // A copy's destructor would remove the handler that the original still depends on.
  ProviderEvents(const ProviderEvents&) = delete;
  ProviderEvents& operator=(const ProviderEvents&) = delete;

  // Sends the request; a provider answering an error status fails here.
  net::awaitable<std::optional<ProviderError>> open(net::HttpClient& http, std::string url,
                                                    net::Headers headers, std::string payload,
                                                    ErrorDialect dialect) {
    auto request = provider_request(std::move(url), std::move(headers), std::move(payload),
                                    "text/event-stream");
    // Set before the request is opened, so a caller leaving while the connection is still being
    // made cancels it too.
    request.cancellation = cancellation_;
    auto opened = co_await http.open(std::move(request));
    if (!opened) {
      // A cancelled request also shows up as a failed open. Asking about the caller first keeps
      // its departure from being reported as a connection error; the reads below do the same.
      if (caller_.gone()) throw CallerGone();
      co_return transport_failure(opened.error());
    }
    stream_ = std::move(*opened);
    if (stream_->status() >= 200 && stream_->status() < 300) co_return std::nullopt;

    net::HttpResponse answer;
    answer.status = stream_->status();
    answer.reason = stream_->reason();
    for (;;) {
      auto piece = co_await stream_->next();
      if (!piece) {
        if (caller_.gone()) throw CallerGone();
        break;  // what came of the error body is enough to answer with
      }
      // An empty piece marks the end of the body. The size is tested before the append, so the
      // last piece taken may carry the text past the limit.
      if (piece->empty() || answer.body.size() > kErrorBodyLimit) break;
      answer.body.append(*piece);
    }
    co_return error_from_answer(answer, dialect);
  }

  // The next event; nullopt once the answer has ended.
  net::awaitable<core::Result<std::optional<SseEvent>, ProviderError>> next() {
    // One piece may complete no event or several, so reading goes on until something is queued.
    // The queue is looked at before ended_, which lets events released by finish() go out before
    // the nullopt.
    while (queue_.empty()) {
      if (ended_) co_return std::optional<SseEvent>();
      auto piece = co_await stream_->next();
      if (!piece) {
        if (caller_.gone()) throw CallerGone();
        co_return core::Failure{transport_failure(piece.error())};
      }
      if (piece->empty()) {
        reader_.finish(events_);
        ended_ = true;
      } else if (!reader_.feed(*piece, events_)) {
        ProviderError error;
        error.message = "The provider's stream has a line too long to read.";
        co_return core::Failure{std::move(error)};
      }
      for (auto& event : events_) queue_.push_back(std::move(event));
      // feed() appends to this vector, so without the clear the moved-from events would be queued
      // again with the next piece.
      events_.clear();
    }
    auto event = std::move(queue_.front());
    queue_.pop_front();
    co_return std::optional<SseEvent>(std::move(event));
  }

  // A piece of reply text to the caller, written before anything more is
  // read from the provider.
  net::awaitable<void> delta(std::string_view text) {
    // An empty piece makes no event for the caller, though stream_chat_completion still counts it
    // as text.
    if (text.empty()) co_return;
    const auto data = dump(json{{"text", text}});
    if (!co_await caller_.send("delta", data)) throw CallerGone();
  }

 private:
  EventStream& caller_;
  std::shared_ptr<net::Cancellation> cancellation_;
  std::unique_ptr<net::HttpStream> stream_;
  SseReader reader_;
  std::vector<SseEvent> events_;
  std::deque<SseEvent> queue_;
  bool ended_ = false;
};

// Each event's data as a JSON object; other data (keep-alives) is skipped.
json object_of(const SseEvent& event) {
  auto data = json::parse(event.data, nullptr, false);
  return data.is_object() ? data : json();
}

// An "error" member that is present but null does not count as an error.
bool carries_error(const json& data) {
  const auto* error = field(data, "error");
  return error && !error->is_null();
}

}  // namespace

net::awaitable<ChatOutcome> stream_chat_completion(net::HttpClient& http, std::string url,
                                                   net::Headers headers, json payload,
                                                   EventStream& caller) {
  payload["stream"] = true;
  ProviderEvents events(caller);
  auto opening =
      events.open(http, std::move(url), std::move(headers), dump(payload), ErrorDialect::openai);
  if (auto failed = co_await std::move(opening)) co_return core::Failure{std::move(*failed)};
  std::optional<std::string> text;
  for (;;) {
    auto next = co_await events.next();
    if (!next) co_return core::Failure{next.error()};
    // The "[DONE]" mark and a body that simply ends are treated alike: the text so far is the
    // reply.
    if (!*next || (*next)->data == "[DONE]") break;
    const auto chunk = object_of(**next);
    // Pieces already sent to the caller stay sent; the collected text is dropped and the call
    // returns a failure.
    if (carries_error(chunk)) co_return core::Failure{error_from_body(chunk, ErrorDialect::openai)};
    const auto* choices = field(chunk, "choices");
    if (!choices || !choices->is_array() || choices->empty()) continue;  // the usage chunk
    const auto* delta = field((*choices)[0], "delta");
    const auto content = delta ? string_field(*delta, "content") : std::nullopt;
    if (!content) continue;
    // Tells "no content at all" from "empty content": a stream whose single content is "" returns
    // "", not nullopt.
    if (!text) text.emplace();
    text->append(*content);
    co_await events.delta(*content);
  }
  co_return text;
}

net::awaitable<ProviderOutcome> stream_anthropic_message(net::HttpClient& http, std::string url,
                                                         net::Headers headers, json payload,
                                                         EventStream& caller) {
  payload["stream"] = true;
  ProviderEvents events(caller);
  auto opening =
      events.open(http, std::move(url), std::move(headers), dump(payload), ErrorDialect::anthropic);
  if (auto failed = co_await std::move(opening)) co_return core::Failure{std::move(*failed)};
  // Only the first content block counts, and only when it is text.
  bool first_is_text = false;
  std::string text;
  for (;;) {
    auto next = co_await events.next();
    if (!next) co_return core::Failure{next.error()};
    if (!*next) break;
    const auto data = object_of(**next);
    // When the data has no type of its own, the name from the event line stands in for it.
    const auto type = string_field(data, "type").value_or((*next)->event);
    if (type == "error" || (*next)->event == "error")
      co_return core::Failure{error_from_body(data, ErrorDialect::anthropic)};
    if (type == "message_stop") break;
    const auto* index = field(data, "index");
    // Events without an index and those of later blocks stop here, so a content_block_start below
    // belongs to block 0.
    if (!index || *index != 0) continue;
    std::optional<std::string> piece;
    if (type == "content_block_start") {
      const auto* block = field(data, "content_block");
      // If block 0 has another type, such as "thinking", this stays false, its deltas are ignored
      // and the result is {"content": []}.
      first_is_text = block && string_field(*block, "type") == "text";
      if (first_is_text) piece = string_field(*block, "text");
    } else if (type == "content_block_delta" && first_is_text) {
      const auto* delta = field(data, "delta");
      if (delta && string_field(*delta, "type") == "text_delta")
        piece = string_field(*delta, "text");
    }
    if (!piece) continue;
    text += *piece;
    co_await events.delta(*piece);
  }
  json content = json::array();
  // A text block that received no text is still listed, with "" as its text.
  if (first_is_text) content.push_back({{"type", "text"}, {"text", text}});
  co_return json{{"content", std::move(content)}};
}

net::awaitable<ProviderOutcome> stream_gemini_content(net::HttpClient& http, std::string url,
                                                      net::Headers headers, std::string payload,
                                                      EventStream& caller) {
  ProviderEvents events(caller);
  // The payload goes out as given, with no "stream" member added: here the URL selects streaming.
  // With the openai dialect, an error's "code" member becomes the provider code.
  auto opening = events.open(http, std::move(url), std::move(headers), std::move(payload),
                             ErrorDialect::openai);
  if (auto failed = co_await std::move(opening)) co_return core::Failure{std::move(*failed)};
  std::optional<std::string> text;
  for (;;) {
    auto next = co_await events.next();
    if (!next) co_return core::Failure{next.error()};
    if (!*next) break;
    const auto chunk = object_of(**next);
    if (carries_error(chunk)) co_return core::Failure{error_from_body(chunk, ErrorDialect::openai)};
    const auto piece = gemini::reply_text(chunk);
    if (!piece) continue;
    if (!text) text.emplace();
    text->append(*piece);
    co_await events.delta(*piece);
  }
  if (!text) co_return json{{"candidates", json::array()}};
  // The additional braces make "candidates" and "parts" lists of one object:
  // {"candidates":[{"content":{"role":"model","parts":[{"text":"..."}]}}]}.
  co_return json{
      {"candidates", {{{"content", {{"role", "model"}, {"parts", {{{"text", *text}}}}}}}}}};
}

}  // namespace glimmet::server
