/*
 * Plays the chat APIs of OpenAI-style providers, Gemini and Anthropic for tests. The wire
 * functions build reply, error and stream bodies in each provider's JSON shape. A fake's route
 * handler checks the key, then answers from its Script, or with a default text once the script has
 * nothing left. Requests for server-sent events go through stream_answer(), which picks what to
 * send, has the provider's own function turn it into events, and lets streamed() divide those into
 * pieces with delays and a gate.
 */
#include "tests/fakes/ai_providers.hpp"

namespace glimmet::fakes {
using nlohmann::json;

namespace wire {

// Without `content` the message holds a JSON null, not an empty string, so tests can tell a
// missing reply from an empty one.
std::string openai_completion(const std::string& model, const std::optional<std::string>& content) {
  return json{
      {"id", "chatcmpl-fake"},
      {"object", "chat.completion"},
      {"created", 1767225600},
      {"model", model},
      {"choices",
       {{{"index", 0},
         {"message", {{"role", "assistant"}, {"content", content ? json(*content) : json()}}},
         {"finish_reason", "stop"}}}},
      {"usage", {{"prompt_tokens", 9}, {"completion_tokens", 12}, {"total_tokens", 21}}}}
      .dump();
}

// `code` is a json value because it may be a string, a number or null.
std::string openai_error(const std::string& message, const std::string& type, const json& code) {
  return json{{"error", {{"message", message}, {"type", type}, {"param", nullptr}, {"code", code}}}}
      .dump();
}

// Flat, unlike openai_error(): "error" is the message itself, with the code beside it at the top
// level.
std::string xai_error(const std::string& code, const std::string& message) {
  return json{{"code", code}, {"error", message}}.dump();
}

// The brace depth matters: {{{"text", text}}} is an array holding one object, while one level less
// would make "parts" a plain object.
std::string gemini_reply(const std::string& text) {
  return json{{"candidates",
               {{{"content", {{"role", "model"}, {"parts", {{{"text", text}}}}}},
                 {"finishReason", "STOP"},
                 {"index", 0}}}},
              {"usageMetadata", {{"promptTokenCount", 8}, {"candidatesTokenCount", 5}}},
              {"modelVersion", "gemini-fake"}}
      .dump();
}

// Indented by two, so the body spans several lines; a reader must parse it whole, not line by
// line.
std::string gemini_error(int code, const std::string& status, const std::string& message) {
  return json{{"error", {{"code", code}, {"message", message}, {"status", status}}}}.dump(2);
}

std::string anthropic_message(const std::string& model, const std::string& text) {
  return json{{"id", "msg_fake"},
              {"type", "message"},
              {"role", "assistant"},
              {"model", model},
              {"content", {{{"type", "text"}, {"text", text}}}},
              {"stop_reason", "end_turn"},
              {"usage", {{"input_tokens", 10}, {"output_tokens", 5}}}}
      .dump();
}

// The same shape as the data of the error event in anthropic_stream(), so a reader can handle both
// alike.
std::string anthropic_error(const std::string& type, const std::string& message) {
  return json{{"type", "error"}, {"error", {{"type", type}, {"message", message}}}}.dump();
}

namespace {

// dump() without an indent escapes line breaks inside strings, so the JSON stays on one line and a
// single data field is enough. The blank line ends the event.
std::string sse(const json& data) { return "data: " + data.dump() + "\n\n"; }

std::string sse(const std::string& event, const json& data) {
  return "event: " + event + "\n" + sse(data);
}

json openai_chunk(const std::string& model, const json& choices, bool include_usage) {
  json chunk = {{"id", "chatcmpl-fake"},           {"object", "chat.completion.chunk"},
                {"created", 1767225600},           {"model", model},
                {"system_fingerprint", "fp_fake"}, {"choices", choices}};
  // When usage was asked for, each ordinary chunk carries a null "usage"; the numbers come only in
  // a chunk of their own near the end.
  if (include_usage) chunk["usage"] = nullptr;
  return chunk;
}

json openai_choice(const json& delta, const json& finish) {
  return json::array(
      {{{"index", 0}, {"delta", delta}, {"logprobs", nullptr}, {"finish_reason", finish}}});
}

}  // namespace

// Builds the events in sending order. Two texts without error or usage give five: the role chunk,
// two text chunks, the "stop" chunk and "[DONE]". Usage adds a sixth, before "[DONE]". With an
// error there are four: the role chunk, both texts and the error. The error's numeric code is not
// sent here, nor in anthropic_stream(); only gemini_stream() carries it.
std::vector<std::string> openai_stream(const std::string& model,
                                       const std::vector<std::string>& texts,
                                       const std::optional<StreamError>& error,
                                       bool include_usage) {
  std::vector<std::string> events;
  // The opening chunk gives the role and an empty content, so a reader must not take the first
  // chunk for the first text.
  events.push_back(sse(openai_chunk(
      model, openai_choice({{"role", "assistant"}, {"content", ""}, {"refusal", nullptr}}, nullptr),
      include_usage)));
  for (const auto& text : texts)
    events.push_back(
        sse(openai_chunk(model, openai_choice({{"content", text}}, nullptr), include_usage)));
  if (error) {
    // Mid-stream failures come as an error object in a data line, and the
    // stream ends without "[DONE]".
    events.push_back(sse(json{{"error",
                               {{"message", error->message},
                                {"type", error->type},
                                {"param", nullptr},
                                {"code", nullptr}}}}));
    return events;
  }
  events.push_back(sse(openai_chunk(model, openai_choice(json::object(), "stop"), include_usage)));
  if (include_usage) {
    // The usage chunk has an empty "choices" array, so code that reads choices[0] from every chunk
    // would fail on it. It is built with `false` because the real numbers are filled in on the
    // next line.
    auto usage = openai_chunk(model, json::array(), false);
    usage["usage"] = {{"prompt_tokens", 9}, {"completion_tokens", 12}, {"total_tokens", 21}};
    events.push_back(sse(usage));
  }
  events.push_back("data: [DONE]\n\n");
  return events;
}

// Every event is named, and its data repeats the name as "type". Only content_block_delta carries
// reply text; the opening block's text is empty. Two texts give eight events, or six with an
// error, which replaces the three closing ones.
std::vector<std::string> anthropic_stream(const std::string& model,
                                          const std::vector<std::string>& texts,
                                          const std::optional<StreamError>& error) {
  std::vector<std::string> events;
  events.push_back(
      sse("message_start", {{"type", "message_start"},
                            {"message",
                             {{"id", "msg_fake"},
                              {"type", "message"},
                              {"role", "assistant"},
                              {"model", model},
                              {"content", json::array()},
                              {"stop_reason", nullptr},
                              {"stop_sequence", nullptr},
                              {"usage", {{"input_tokens", 10}, {"output_tokens", 1}}}}}}));
  events.push_back(
      sse("content_block_start", {{"type", "content_block_start"},
                                  {"index", 0},
                                  {"content_block", {{"type", "text"}, {"text", ""}}}}));
  // A ping sits between the block's start and its text, so readers have to pass over events that
  // carry nothing for them.
  events.push_back(sse("ping", {{"type", "ping"}}));
  for (const auto& text : texts)
    events.push_back(
        sse("content_block_delta", {{"type", "content_block_delta"},
                                    {"index", 0},
                                    {"delta", {{"type", "text_delta"}, {"text", text}}}}));
  if (error) {
    events.push_back(
        sse("error",
            {{"type", "error"}, {"error", {{"type", error->type}, {"message", error->message}}}}));
    return events;
  }
  events.push_back(sse("content_block_stop", {{"type", "content_block_stop"}, {"index", 0}}));
  events.push_back(
      sse("message_delta", {{"type", "message_delta"},
                            {"delta", {{"stop_reason", "end_turn"}, {"stop_sequence", nullptr}}},
                            {"usage", {{"output_tokens", 5}}}}));
  events.push_back(sse("message_stop", {{"type", "message_stop"}}));
  return events;
}

// There is no closing event: the last text chunk carries the finish reason instead. With neither
// texts nor an error the result is empty, a case that stream_answer() guards against.
std::vector<std::string> gemini_stream(const std::vector<std::string>& texts,
                                       const std::optional<StreamError>& error) {
  // Gemini ends its events with CR LF CR LF.
  const auto event = [](const json& data) { return "data: " + data.dump() + "\r\n\r\n"; };
  std::vector<std::string> events;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    json candidate = {{"content", {{"parts", {{{"text", texts[i]}}}}, {"role", "model"}}},
                      {"index", 0}};
    // Only the last text of a stream without an error is marked as finished. Of two texts, the one
    // with i = 1 gets "STOP"; if an error follows, neither does, since the reply was broken off.
    if (i + 1 == texts.size() && !error) candidate["finishReason"] = "STOP";
    events.push_back(event({{"candidates", {candidate}},
                            {"usageMetadata", {{"promptTokenCount", 8}, {"totalTokenCount", 8}}},
                            {"modelVersion", "gemini-fake"},
                            {"responseId", "fake-response"}}));
  }
  if (error)
    events.push_back(
        event({{"error",
                {{"code", error->code}, {"message", error->message}, {"status", error->type}}}}));
  return events;
}

}  // namespace wire

// With `cut` set, the events are joined into one body before cutting, so pieces ignore event
// borders and a reader has to reassemble lines itself. Without it, each event is one piece. The
// order's delay goes to the pieces either way.
FakeResponse streamed(const std::vector<std::string>& events, const StreamOrder& order) {
  std::vector<FakePiece> pieces;
  if (order.cut > 0) {
    std::string body;
    for (const auto& event : events) body += event;
    pieces = cut_every(body, order.cut, order.delay);
  } else {
    for (const auto& event : events) pieces.push_back({event, order.delay, nullptr});
  }
  // The gate is set on the final piece alone. In an uncut OpenAI stream that is "[DONE]", not the
  // last text.
  if (order.hold_last && !pieces.empty()) pieces.back().gate = order.hold_last;
  for (auto& piece : pieces) piece.stamped = order.stamped;
  return FakeResponse::event_stream(std::move(pieces));
}

// Streamed orders and whole answers wait in separate queues under one mutex, each first in, first
// out. The order in which a test mixes push_stream() and push() is not kept between them.
void Script::push_stream(StreamOrder order) {
  std::lock_guard lock(mutex_);
  streams_.push_back(std::move(order));
}

// An empty queue is no error: nullopt tells the handler to fall back to its next choice.
std::optional<StreamOrder> Script::next_stream() {
  std::lock_guard lock(mutex_);
  if (streams_.empty()) return std::nullopt;
  auto order = std::move(streams_.front());
  streams_.pop_front();
  return order;
}

void Script::push(FakeResponse response) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(response));
}

// Takes the answer out of the queue, so each scripted answer serves one request. A test that
// expects a retry has to push one for every attempt.
std::optional<FakeResponse> Script::next() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  auto response = std::move(queue_.front());
  queue_.pop_front();
  return response;
}

namespace {

std::vector<json> bodies_of(const FakeServer& server) {
  std::vector<json> bodies;
  // Parsing with exceptions off turns a malformed body into a discarded json value. It is still
  // added, so the indexes match those of requests().
  for (const auto& request : server.requests())
    bodies.push_back(json::parse(request.body, nullptr, false));
  return bodies;
}

FakeResponse with_delay(FakeResponse response, const Script& script) {
  // Replaces whatever delay the response had; the script's delay wins even when it is zero.
  response.delay = script.delay();
  return response;
}

bool asks_for_stream(const json& body) {
  // Comparing json values means that only a literal true counts: "true" or 1 is taken as false,
  // and does not throw as a conversion to bool would.
  return body.is_object() && body.value("stream", json(false)) == json(true);
}

// The default reply of a fake, as a stream: a word per event.
StreamOrder words_of(const std::string& text) {
  StreamOrder order;
  std::size_t at = 0;
  while (at < text.size()) {
    // Searching from at + 1 skips the blank that begins the current piece; from `at` it would find
    // that same blank again and never advance. Each later word thus keeps its leading blank, and
    // the pieces join to the exact text: "Hello from Gemini" gives "Hello", " from" and " Gemini".
    // An empty text gives no pieces.
    const auto blank = text.find(' ', at + 1);
    const auto end = blank == std::string::npos ? text.size() : blank;
    order.texts.push_back(text.substr(at, end - at));
    at = end;
  }
  return order;
}

using EventsOf = std::function<std::vector<std::string>(const StreamOrder&)>;
// The reply text of a whole successful answer, in the provider's shape.
using TextOf = std::function<std::optional<std::string>(const json&)>;

// A request for a stream takes the next streamed order, else the next
// scripted answer (errors come before any stream), else the default reply
// streamed; the script's delay holds back its first piece.
FakeResponse stream_answer(Script& script, const std::string& default_text, const EventsOf& events,
                           const TextOf& text_of) {
  // A streamed order wins over a whole answer, even one that was pushed earlier; that answer then
  // stays queued for a later request.
  auto order = script.next_stream();
  if (!order) {
    auto scripted = script.next();
    // A whole reply scripted for a caller that asks for a stream is what the
    // provider would have streamed: its text, a word per event.
    const auto whole = scripted && scripted->status / 100 == 2
                           ? text_of(json::parse(scripted->body, nullptr, false))
                           : std::nullopt;
    // Sent as scripted, not as a stream: a 429 (429 / 100 is 4, not 2), but also a successful
    // answer in which text_of() finds no text, such as a completion with null content.
    if (scripted && !whole) return with_delay(std::move(*scripted), script);
    // Reached only when the script held neither kind of answer, so the timed shape replaces just
    // the default reply. With three chunks the texts are "0@{now} ", "1@{now} " and "2@{now} ",
    // and `stamped` is passed on to each piece.
    if (!whole && script.shape_chunks() > 0) {
      StreamOrder timed;
      for (std::size_t i = 0; i < script.shape_chunks(); ++i)
        timed.texts.push_back(std::to_string(i) + "@{now} ");
      timed.delay = script.shape_interval();
      timed.stamped = true;
      return streamed(events(timed), timed);
    }
    order = words_of(whole.value_or(default_text));
  }
  auto response = streamed(events(*order), *order);
  // Added to the piece's own delay, not put in its place: 20 ms from the order and 100 ms from the
  // script hold the first piece for 120 ms. The check is needed because a Gemini stream without
  // texts has no pieces, and front() must not be called on an empty vector.
  if (!response.pieces.empty()) response.pieces.front().delay += script.delay();
  return response;
}

}  // namespace

FakeChatCompletions::FakeChatCompletions(std::string base_path, std::string key)
    : ScriptedFake(std::move(key)), base_path_(std::move(base_path)) {
  // The handler captures `this` and reads the script at each request, so answers pushed after
  // construction still count. The fake must stay at its address while the server can call it.
  server_.route("POST", base_path_ + "/chat/completions", [this](const FakeRequest& request) {
    if (request.header("Authorization") != "Bearer " + key_) {
      return FakeResponse::json(
          401, wire::openai_error("Incorrect API key provided: " +
                                      std::string(request.header("Authorization")).substr(7, 6) +
                                      "****. You can find your API key at "
                                      "https://platform.openai.com/account/api-keys.",
                                  "invalid_request_error", "invalid_api_key"));
    }
    // A body that is not JSON does not fail the request: it parses to a discarded value, the model
    // becomes empty and the whole-reply path answers.
    const auto body = json::parse(request.body, nullptr, false);
    const auto model = body.is_object() ? body.value("model", "") : "";
    if (asks_for_stream(body)) {
      // Usage is sent only if the caller asks through stream_options.include_usage; an options
      // value that is not an object counts as not asking.
      const auto options = body.value("stream_options", json::object());
      const bool usage = options.is_object() && options.value("include_usage", false);
      return stream_answer(
          script_, "Reply from " + model,
          [&](const StreamOrder& order) {
            // Capturing `model` and `usage` by reference is sound because stream_answer() calls
            // this before it returns and does not keep it.
            return wire::openai_stream(model, order.texts, order.error, usage);
          },
          [](const json& whole) -> std::optional<std::string> {
            const auto choices = whole.is_object() ? whole.value("choices", json()) : json();
            // Only the first choice is read. No choices, or a content that is not a string, gives
            // nullopt, and the scripted answer then goes out unchanged.
            if (!choices.is_array() || choices.empty()) return std::nullopt;
            const auto content =
                choices[0].value("message", json::object()).value("content", json());
            if (!content.is_string()) return std::nullopt;
            return content.get<std::string>();
          });
    }
    // A request without "stream" looks only at the whole answers; streamed orders stay queued.
    if (auto scripted = script_.next()) return with_delay(std::move(*scripted), script_);
    return with_delay(
        FakeResponse::json(200, wire::openai_completion(model, "Reply from " + model)), script_);
  });
}

std::vector<json> FakeChatCompletions::bodies() const { return bodies_of(server_); }

FakeGemini::FakeGemini(std::string key) : ScriptedFake(std::move(key)) {
  // Matched by prefix because the model's name and the method are part of the path, as in
  // "/v1beta/models/gemini-3.5-flash:generateContent".
  server_.route_prefix("POST", "/v1beta/models/", [this](const FakeRequest& request) {
    const bool streaming = request.path.ends_with(":streamGenerateContent");
    if (!streaming && !request.path.ends_with(":generateContent"))
      return FakeResponse::json(404, wire::gemini_error(404, "NOT_FOUND", "Not found"));
    // A wrong key gets 400 with INVALID_ARGUMENT here, where the other two fakes answer 401.
    if (request.header("x-goog-api-key") != key_) {
      return FakeResponse::json(
          400, wire::gemini_error(400, "INVALID_ARGUMENT",
                                  "API key not valid. Please pass a valid API key."));
    }
    // Searched for in the target, which includes the query; the path tested above ends with the
    // method's name.
    if (streaming && request.target.find("alt=sse") != std::string::npos) {
      return stream_answer(
          script_, "Hello from Gemini",
          [](const StreamOrder& order) { return wire::gemini_stream(order.texts, order.error); },
          [](const json& whole) -> std::optional<std::string> {
            const auto candidates = whole.is_object() ? whole.value("candidates", json()) : json();
            if (!candidates.is_array() || candidates.empty()) return std::nullopt;
            const auto parts =
                candidates[0].value("content", json::object()).value("parts", json::array());
            // Starts as nullopt to keep "no text part" apart from "empty text". Parts "Hel" and
            // "lo" join to "Hello"; if no part has text, the scripted answer is sent as it is.
            std::optional<std::string> text;
            for (const auto& part : parts)
              if (part.is_object() && part.contains("text") && part["text"].is_string())
                text = text.value_or("") + part["text"].get<std::string>();
            return text;
          });
    }
    if (streaming) {
      // Without alt=sse the same chunks come as one JSON array.
      auto order = script_.next_stream().value_or(words_of("Hello from Gemini"));
      json chunks = json::array();
      // substr(6) drops the "data: " prefix, exactly six characters, and the CR LF pairs left at
      // the end are whitespace to the JSON parser. This branch reads only streamed orders, so
      // answers given to push() stay queued.
      for (const auto& event : wire::gemini_stream(order.texts, order.error))
        chunks.push_back(json::parse(event.substr(6)));
      return with_delay(FakeResponse::json(200, chunks.dump()), script_);
    }
    if (auto scripted = script_.next()) return with_delay(std::move(*scripted), script_);
    return with_delay(FakeResponse::json(200, wire::gemini_reply("Hello from Gemini")), script_);
  });
}

std::vector<json> FakeGemini::bodies() const { return bodies_of(server_); }

std::vector<std::string> FakeGemini::models() const {
  std::vector<std::string> models;
  constexpr std::string_view kPrefix = "/v1beta/models/";
  for (const auto& request : server_.requests()) {
    // Keeps what lies between the prefix and the last colon:
    // "/v1beta/models/gemini-3.5-flash:generateContent" gives "gemini-3.5-flash". Each recorded
    // path is expected to start with the prefix; repeated models are kept, one entry per request.
    auto model = request.path.substr(kPrefix.size());
    models.push_back(model.substr(0, model.rfind(':')));
  }
  return models;
}

FakeAnthropic::FakeAnthropic(std::string key) : ScriptedFake(std::move(key)) {
  server_.route("POST", "/v1/messages", [this](const FakeRequest& request) {
    // Checked before the key, so a request lacking both gets 400, not 401.
    if (request.header("anthropic-version").empty())
      return FakeResponse::json(
          400,
          wire::anthropic_error("invalid_request_error", "anthropic-version: header is required"));
    // The key comes as x-api-key or, from the current official client, as a
    // bearer token; the service takes either.
    const auto bearer = request.header("Authorization");
    // "Bearer " is seven characters; testing for it first keeps substr(7) from running on a
    // shorter header, where it would throw.
    const bool bearer_ok = bearer.starts_with("Bearer ") && bearer.substr(7) == key_;
    if (request.header("x-api-key") != key_ && !bearer_ok)
      return FakeResponse::json(401,
                                wire::anthropic_error("authentication_error", "invalid x-api-key"));
    const auto body = json::parse(request.body, nullptr, false);
    const auto model = body.is_object() ? body.value("model", "") : "";
    if (asks_for_stream(body)) {
      return stream_answer(
          script_, "Claude here",
          [&](const StreamOrder& order) {
            return wire::anthropic_stream(model, order.texts, order.error);
          },
          [](const json& whole) -> std::optional<std::string> {
            const auto content = whole.is_object() ? whole.value("content", json()) : json();
            // Only the first content block counts. If it is not an object, or has no text string,
            // the answer is sent whole even if a later block holds text.
            if (!content.is_array() || content.empty() || !content[0].is_object())
              return std::nullopt;
            const auto text = content[0].value("text", json());
            if (!text.is_string()) return std::nullopt;
            return text.get<std::string>();
          });
    }
    if (auto scripted = script_.next()) return with_delay(std::move(*scripted), script_);
    return with_delay(FakeResponse::json(200, wire::anthropic_message(model, "Claude here")),
                      script_);
  });
}

std::vector<json> FakeAnthropic::bodies() const { return bodies_of(server_); }

}  // namespace glimmet::fakes
