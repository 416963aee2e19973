#pragma once
// Every chat provider the API service relays to, each on its own loopback
// port with its own fake key, plus the control endpoint that lets another
// process read back and script them. The printed settings are the service's
// environment variables, ready to be passed to glimmet-server.

#include <ostream>

#include "tests/fakes/ai_providers.hpp"
#include "tests/fakes/fake_server.hpp"

namespace glimmet::fakes {

class ProviderFakes {
 public:
  ProviderFakes();
  // Lines of NAME=value: base addresses, keys and FAKES_CONTROL_URL.
  void print_settings(std::ostream& out) const;

 private:
  FakeGemini gemini_;
  FakeChatCompletions openai_;
  FakeChatCompletions deepseek_;
  FakeAnthropic anthropic_;
  FakeChatCompletions groq_;
  FakeChatCompletions xai_;
  FakeServer control_;
};

}  // namespace glimmet::fakes
