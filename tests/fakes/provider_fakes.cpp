/*
 * Starts one fake per chat provider and a control server that is given each one's server and
 * script under a short name. The constructor wires these together, and print_settings then writes
 * the addresses and keys a client process needs. Both draw on the same key constants, so a printed
 * key is the one its fake was built with.
 */
#include "tests/fakes/provider_fakes.hpp"

#include "tests/fakes/control_endpoint.hpp"

namespace glimmet::fakes {
namespace {

// Long enough for the service's Gemini key check (ten characters or more).
constexpr const char* kGeminiKey = "fake-gemini-key-0001";
constexpr const char* kOpenAiKey = "fake-openai-key";
constexpr const char* kDeepSeekKey = "fake-deepseek-key";
constexpr const char* kAnthropicKey = "fake-anthropic-key";
constexpr const char* kGroqKey = "fake-groq-key";
constexpr const char* kXaiKey = "fake-xai-key";

}  // namespace

// Four of the providers share FakeChatCompletions and differ only in the two arguments, so Groq
// gets "/openai/v1" where DeepSeek gets an empty string. control_ is declared last and so is
// destroyed first, before the servers and scripts it was given.
ProviderFakes::ProviderFakes()
    : gemini_(kGeminiKey),
      openai_("/v1", kOpenAiKey),
      deepseek_("", kDeepSeekKey),
      anthropic_(kAnthropicKey),
      groq_("/openai/v1", kGroqKey),
      xai_("/v1", kXaiKey) {
  serve_control(control_, {
                              {"gemini", {gemini_.server(), gemini_.script()}},
                              {"openai", {openai_.server(), openai_.script()}},
                              {"deepseek", {deepseek_.server(), deepseek_.script()}},
                              {"anthropic", {anthropic_.server(), anthropic_.script()}},
                              {"groq", {groq_.server(), groq_.script()}},
                              {"xai", {xai_.server(), xai_.script()}},
                          });
}

// The variable names keep their mixed case because environment lookups can be case-sensitive. The
// closing std::endl flushes, so a process reading through a pipe gets the whole block.
void ProviderFakes::print_settings(std::ostream& out) const {
  out << "GEMINI_BASE_URL=" << gemini_.base_url() << "\n"
      << "GEMINI_API_KEY=" << kGeminiKey << "\n"
      << "OPENAI_BASE_URL=" << openai_.base_url() << "\n"
      << "Open_Ai_Key=" << kOpenAiKey << "\n"
      << "DEEPSEEK_BASE_URL=" << deepseek_.base_url() << "\n"
      << "Deepseek_API_Key=" << kDeepSeekKey << "\n"
      << "ANTHROPIC_BASE_URL=" << anthropic_.base_url() << "\n"
      << "Claude_API_Key=" << kAnthropicKey << "\n"
      << "GROQ_BASE_URL=" << groq_.base_url() << "\n"
      << "GROQ_API_KEY=" << kGroqKey << "\n"
      << "XAI_BASE_URL=" << xai_.base_url() << "\n"
      << "XAI_API_KEY=" << kXaiKey << "\n"
      << "FAKES_CONTROL_URL=" << control_.base_url() << std::endl;
}

}  // namespace glimmet::fakes
