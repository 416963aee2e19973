/*
 * Keeps a stack of scoped environment changes for the length of one test. Construction pushes an
 * unset for each known variable, the test then lays its own values on top with set, and
 * destruction takes the changes off from newest to oldest. The environment belongs to the whole
 * process, so tests that use this can't run side by side in threads. Create it before the server
 * that reads the variables, so that it is destroyed after it.
 */
#pragma once
// A clean provider environment for one test: every key variable unset, so
// keys of the machine running the tests never leak in.

#include <memory>
#include <vector>

#include "server/tests/test_server.hpp"

namespace glimmet::server::testing {

class ProviderEnv {
 public:
  ProviderEnv() {
    // Names that differ only in case are separate variables on Linux, so each spelling is listed.
    // A variable missing from this list keeps the machine's value during the test.
    for (const char* name : {"GEMINI_API_KEY",
                             "BUNDLE_GEMINI_API_KEY",
                             "API_KEY_FOR_GEMINI",
                             "OPENROUTER_API_KEY",
                             "GROQ_API_KEY",
                             "LLAMA_API_Key",
                             "Llama_API_Key",
                             "Claude_API_Key",
                             "CLAUDE_API_KEY",
                             "ANTHROPIC_API_KEY",
                             "Open_Ai_Key",
                             "Deepseek_API_Key",
                             "DEEPSEEK_API_KEY",
                             "DeepSeek_API_Key",
                             "XAI_API_KEY",
                             "xAI_API_Key",
                             "XAI_API_Key",
                             "Grok_API_Key",
                             "OMDB_API_KEY",
                             "OPENROUTESERVICE_API_KEY",
                             "GEMINI_BASE_URL",
                             "OPENAI_BASE_URL",
                             "DEEPSEEK_BASE_URL",
                             "ANTHROPIC_BASE_URL",
                             "OPENROUTER_BASE_URL",
                             "GROQ_BASE_URL",
                             "XAI_BASE_URL",
                             "OMDB_BASE_URL",
                             "OPENROUTESERVICE_BASE_URL",
                             "ADMIN_EMAILS",
                             "CALENDAR_ALLOWED_ORIGINS"})
      unset(name);
  }
  // The order matters when a name was changed twice. Open_Ai_Key is first unset and then set:
  // undoing the set brings back the unset state, and undoing the unset brings back the machine's
  // value. The other way round it would end up unset.
  ~ProviderEnv() {
    while (!scopes_.empty()) scopes_.pop_back();  // restore in reverse
  }
  // A change must be undone once, by one owner. Deleting the copy operations also leaves the class
  // without moves.
  ProviderEnv(const ProviderEnv&) = delete;
  ProviderEnv& operator=(const ProviderEnv&) = delete;

  void set(const std::string& name, const std::string& value) {
    scopes_.push_back(std::make_unique<ScopedEnv>(name, value.c_str()));
  }
  void unset(const std::string& name) {
    scopes_.push_back(std::make_unique<ScopedEnv>(name, nullptr));
  }

 private:
  // Held by pointer so that growth of the vector moves pointers and leaves the scopes, and with
  // them the changes they stand for, alone.
  std::vector<std::unique_ptr<ScopedEnv>> scopes_;
};

}  // namespace glimmet::server::testing
