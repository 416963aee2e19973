#pragma once
// Loopback stand-ins for the AI model providers. Each checks its key the way
// the real service does and answers with the real success and error bodies;
// a test scripts the answers it needs and reads back what was asked.

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tests/fakes/fake_server.hpp"

namespace glimmet::fakes {

// Bodies as the providers send them.
namespace wire {
std::string openai_completion(const std::string& model, const std::optional<std::string>& content);
// {"error":{"message","type","param","code"}}
std::string openai_error(const std::string& message, const std::string& type,
                         const nlohmann::json& code);
// xAI's flat form: {"code": "...", "error": "..."}
std::string xai_error(const std::string& code, const std::string& message);
std::string gemini_reply(const std::string& text);
// {"error":{"code","message","status"}}
std::string gemini_error(int code, const std::string& status, const std::string& message);
std::string anthropic_message(const std::string& model, const std::string& text);
// {"type":"error","error":{"type","message"}}
std::string anthropic_error(const std::string& type, const std::string& message);

// A provider failing in the middle of a stream, in each one's own words.
struct StreamError {
  int code = 500;                     // Gemini's error code; the others send none mid-stream
  std::string type = "server_error";  // OpenAI's type, Anthropic's type, Gemini's status
  std::string message = "The server had an error while processing your request.";
};

// Streamed replies, one server-sent event per element, as each provider
// sends them: OpenAI's chat.completion.chunk lines closed by "[DONE]",
// Anthropic's Messages events, Gemini's streamGenerateContent?alt=sse.
std::vector<std::string> openai_stream(const std::string& model,
                                       const std::vector<std::string>& texts,
                                       const std::optional<StreamError>& error = {},
                                       bool include_usage = false);
std::vector<std::string> anthropic_stream(const std::string& model,
                                          const std::vector<std::string>& texts,
                                          const std::optional<StreamError>& error = {});
std::vector<std::string> gemini_stream(const std::vector<std::string>& texts,
                                       const std::optional<StreamError>& error = {});
}  // namespace wire

// A streamed reply a test orders; each fake writes it in its provider's events.
struct StreamOrder {
  std::vector<std::string> texts;
  std::optional<wire::StreamError> error;  // sent after the texts
  std::chrono::milliseconds delay{0};      // before each event
  // When set, the whole body is cut into pieces of this many bytes instead
  // of one per event: inside lines and inside UTF-8 characters.
  std::size_t cut = 0;
  // When set, the last event waits for this gate (the reply held open).
  std::shared_ptr<FakeGate> hold_last;
  // Each "{now}" in the texts becomes the time its piece is written.
  bool stamped = false;
};

// The events as the pieces of a streamed answer, timed and cut as ordered.
FakeResponse streamed(const std::vector<std::string>& events, const StreamOrder& order);

// Answers scripted by a test, in order; when none is left, the default.
class Script {
 public:
  void push(FakeResponse response);
  std::optional<FakeResponse> next();
  // Streamed replies, for requests that ask for a stream; they go before
  // the answers queued with push().
  void push_stream(StreamOrder order);
  std::optional<StreamOrder> next_stream();
  void set_delay(std::chrono::milliseconds delay) { delay_ = delay; }
  // Benchmarks: a stream asked for with nothing scripted is `chunks` pieces
  // "<n>@<time written> " (see FakePiece::stamped), `interval` apart.
  void set_stream_shape(std::size_t chunks, std::chrono::milliseconds interval) {
    shape_chunks_ = chunks;
    shape_interval_ = interval;
  }
  std::size_t shape_chunks() const { return shape_chunks_; }
  std::chrono::milliseconds shape_interval() const { return shape_interval_; }
  std::chrono::milliseconds delay() const { return delay_; }

 private:
  std::mutex mutex_;
  std::deque<FakeResponse> queue_;
  std::deque<StreamOrder> streams_;
  std::chrono::milliseconds delay_{0};
  std::size_t shape_chunks_ = 0;
  std::chrono::milliseconds shape_interval_{0};
};

// A loopback stand-in answering from its script before its own defaults, on
// its own server; `key_` is the key it expects (empty for a service without).
class ScriptedFake {
 public:
  FakeServer& server() { return server_; }
  Script& script() { return script_; }

 protected:
  explicit ScriptedFake(std::string key = {}) : key_(std::move(key)) {}
  // At a fixed loopback address and port (see FakeServer).
  ScriptedFake(std::string key, const std::string& address, unsigned short port)
      : key_(std::move(key)), server_(address, port) {}

  std::string key_;
  Script script_;
  FakeServer server_;
};

// OpenAI's chat completions, as OpenAI, DeepSeek, OpenRouter, Groq and xAI serve them.
class FakeChatCompletions : public ScriptedFake {
 public:
  // `base_path` is what comes before "/chat/completions" ("/v1", "/openai/v1", "").
  FakeChatCompletions(std::string base_path, std::string key);
  std::string base_url() const { return server_.base_url() + base_path_; }
  // Bodies of the completions asked for, oldest first.
  std::vector<nlohmann::json> bodies() const;

 private:
  std::string base_path_;
};

// Gemini's generateContent under /v1beta/models/<model>:generateContent.
class FakeGemini : public ScriptedFake {
 public:
  explicit FakeGemini(std::string key);
  std::string base_url() const { return server_.base_url(); }
  std::vector<nlohmann::json> bodies() const;
  // The model of each call, taken from its path.
  std::vector<std::string> models() const;
};

// Anthropic's Messages API at /v1/messages.
class FakeAnthropic : public ScriptedFake {
 public:
  explicit FakeAnthropic(std::string key);
  std::string base_url() const { return server_.base_url(); }
  std::vector<nlohmann::json> bodies() const;
};

}  // namespace glimmet::fakes
