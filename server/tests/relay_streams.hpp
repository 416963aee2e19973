#pragma once
// What the streamed relay tests share: the seven relays and the provider
// fake each calls, a turn each takes, and a caller that reads the service's
// events as they come.

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/relays/sse_reader.hpp"
#include "server/tests/provider_env.hpp"
#include "tests/fakes/ai_providers.hpp"

namespace glimmet::server::testing::relay_streams {

using fakes::FakeAnthropic;
using fakes::FakeChatCompletions;
using fakes::FakeGemini;
using fakes::FakeResponse;
using fakes::StreamOrder;
using nlohmann::json;
namespace wire = fakes::wire;

inline constexpr const char* kGeminiKey = "AIzaFakeKey0123456789";
// Multi-byte characters, so the fakes' cuts fall inside them.
inline const std::vector<std::string> kTexts = {"Grüße, ", "wörld ", "🙂 — ", "done"};
inline const std::string kWhole = "Grüße, wörld 🙂 — done";

// One provider fake of the kind a relay calls, set up in the environment.
struct Provider {
  std::unique_ptr<FakeChatCompletions> chat;
  std::unique_ptr<FakeAnthropic> anthropic;
  std::unique_ptr<FakeGemini> gemini;

  fakes::Script& script() {
    return chat ? chat->script() : anthropic ? anthropic->script() : gemini->script();
  }
  fakes::FakeServer& server() {
    return chat ? chat->server() : anthropic ? anthropic->server() : gemini->server();
  }
  std::vector<json> bodies() const {
    return chat ? chat->bodies() : anthropic ? anthropic->bodies() : gemini->bodies();
  }
};

struct Relay {
  const char* path;
  const char* kind;  // "chat", "anthropic" or "gemini"
  const char* base_path;
  const char* key_variable;
  const char* base_variable;
};

inline const Relay kRelays[] = {
    {"/api/openai/chat", "chat", "/v1", "Open_Ai_Key", "OPENAI_BASE_URL"},
    {"/api/copilot/chat", "chat", "/v1", "Open_Ai_Key", "OPENAI_BASE_URL"},
    {"/api/deepseek/chat", "chat", "", "DEEPSEEK_API_KEY", "DEEPSEEK_BASE_URL"},
    {"/api/llama/chat", "chat", "/openai/v1", "GROQ_API_KEY", "GROQ_BASE_URL"},
    {"/api/grok/chat", "chat", "/v1", "XAI_API_KEY", "XAI_BASE_URL"},
    {"/api/claude/chat", "anthropic", "", "Claude_API_Key", "ANTHROPIC_BASE_URL"},
    {"/api/gemini/chat", "gemini", "", "GEMINI_API_KEY", "GEMINI_BASE_URL"},
};

inline Provider provider_for(const Relay& relay, ProviderEnv& env) {
  Provider provider;
  const std::string kind = relay.kind;
  const std::string key = kind == "gemini" ? kGeminiKey : std::string("key-") + relay.key_variable;
  if (kind == "chat") provider.chat = std::make_unique<FakeChatCompletions>(relay.base_path, key);
  if (kind == "anthropic") provider.anthropic = std::make_unique<FakeAnthropic>(key);
  if (kind == "gemini") provider.gemini = std::make_unique<FakeGemini>(key);
  env.set(relay.key_variable, key);
  env.set(relay.base_variable,
          provider.chat ? provider.chat->base_url() : provider.server().base_url());
  return provider;
}

inline json turn_for(const Relay& relay) {
  if (std::string(relay.kind) == "gemini")
    return json{{"contents", {{{"role", "user"}, {"parts", {{{"text", "Hi"}}}}}}}};
  return json{
      {"messages",
       {{{"role", "system"}, {"content", "Be brief."}}, {{"role", "user"}, {"content", "Hi"}}}}};
}

struct Streamed {
  int status = 0;
  std::string content_type;
  std::vector<SseEvent> events;
  std::string deltas;  // the delta events' texts joined
  std::optional<net::HttpErrorKind> failure;
};

// A request for the events of `path`, signed in.
inline net::HttpRequest stream_request(TestServer& server, const std::string& path,
                                       std::string body) {
  return {"POST",
          "http://127.0.0.1:" + std::to_string(server.port()) + path,
          {{"Authorization", "Bearer " + server.identity().mint_for("user-1")},
           {"Content-Type", "application/json"},
           {"Accept", "text/event-stream"}},
          std::move(body)};
}

// Asks `path` for events with our own client and hands each to `on_event`
// as it arrives; reading stops when that returns false (dropping the stream
// closes it) or the answer ends.
inline Streamed stream_events(TestServer& server, const std::string& path, const std::string& body,
                              const std::function<bool(const SseEvent&)>& on_event,
                              std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  Streamed out;
  net::asio::io_context io;
  net::HttpClient client;
  auto request = stream_request(server, path, body);
  request.timeout = timeout;
  net::asio::co_spawn(
      io,
      [&]() -> net::awaitable<void> {
        auto opened = co_await client.open(request);
        if (!opened) {
          out.failure = opened.error().kind;
          co_return;
        }
        auto& answer = **opened;
        out.status = answer.status();
        out.content_type = answer.header("Content-Type");
        SseReader reader;
        for (;;) {
          auto piece = co_await answer.next();
          if (!piece) {
            out.failure = piece.error().kind;
            co_return;
          }
          if (piece->empty()) break;
          const auto before = out.events.size();
          reader.feed(*piece, out.events);
          for (auto i = before; i < out.events.size(); ++i)
            if (!on_event(out.events[i])) co_return;
        }
      },
      net::asio::detached);
  io.run();
  return out;
}

// The same for one relay's stream, joining its deltas; `stop_after` deltas
// it goes away (0: reads to the end).
inline Streamed stream(TestServer& server, const std::string& path, const std::string& body,
                       std::size_t stop_after = 0) {
  std::string deltas;
  std::size_t count = 0;
  auto out = stream_events(server, path, body, [&](const SseEvent& event) {
    if (event.event != "delta") return true;
    deltas += json::parse(event.data).at("text").get<std::string>();
    return ++count != stop_after;
  });
  out.deltas = std::move(deltas);
  return out;
}

// A caller on a thread of its own that reads the answer of `path` piece by
// piece, handing each to `on_piece` (false: it goes), and after the first
// piece reads nothing until resumed: a reader that stalls.
class StallingCaller {
 public:
  StallingCaller(TestServer& server, const std::string& path, std::string body,
                 std::function<bool(std::string_view)> on_piece)
      : resumed_(resume_.get_future().share()) {
    auto request = stream_request(server, path, std::move(body));
    request.timeout = std::chrono::minutes(2);
    request.max_response_bytes = 128u << 20;
    thread_ = std::thread([this, request = std::move(request), on_piece = std::move(on_piece)] {
      net::asio::io_context io;
      net::HttpClient client;
      net::asio::co_spawn(
          io,
          [&]() -> net::awaitable<void> {
            auto opened = co_await client.open(request);
            if (!opened) {
              stalled_.set_value();
              co_return;
            }
            auto& answer = **opened;
            bool first = true;
            for (;;) {
              auto piece = co_await answer.next();
              if (!piece || piece->empty() || !on_piece(*piece)) break;
              if (std::exchange(first, false)) {
                stalled_.set_value();
                resumed_.wait();
              }
            }
            if (first) stalled_.set_value();
          },
          net::asio::detached);
      io.run();
    });
  }
  ~StallingCaller() {
    resume();
    if (thread_.joinable()) thread_.join();
  }
  // Returns once the first piece has arrived (or the answer failed).
  void await_stall() { stalled_.get_future().wait(); }
  // Reads on to the end.
  void finish() {
    resume();
    thread_.join();
  }

 private:
  void resume() {
    if (!resumed_called_) resume_.set_value();
    resumed_called_ = true;
  }
  std::promise<void> stalled_;
  std::promise<void> resume_;
  std::shared_future<void> resumed_;
  bool resumed_called_ = false;
  std::thread thread_;
};

}  // namespace glimmet::server::testing::relay_streams
