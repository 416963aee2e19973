#include "server/common/secret_mask.hpp"

#include <cctype>

#include "core/env.hpp"

namespace glimmet::server {
namespace {

constexpr std::string_view kRedacted = "[REDACTED]";

// Every variable that can hold a secret of an outside service.
constexpr std::string_view kSecretVariables[] = {
    "OPENROUTER_API_KEY", "GROQ_API_KEY",          "LLAMA_API_Key",    "Llama_API_Key",
    "API_KEY_FOR_GEMINI", "BUNDLE_GEMINI_API_KEY", "GEMINI_API_KEY",   "Open_Ai_Key",
    "Deepseek_API_Key",   "DEEPSEEK_API_KEY",      "DeepSeek_API_Key", "Claude_API_Key",
    "CLAUDE_API_KEY",     "ANTHROPIC_API_KEY",     "XAI_API_KEY",      "xAI_API_Key",
    "XAI_API_Key",        "Grok_API_Key",          "OMDB_API_KEY",     "OPENROUTESERVICE_API_KEY",
    "GMAIL_APP_PASSWORD", "SPORTSDB_API_KEY",
};

void replace_all(std::string& text, std::string_view needle) {
  for (auto at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + kRedacted.size()))
    text.replace(at, needle.size(), kRedacted);
}

bool key_char(char c, bool allow_dash) {
  return std::isalnum(static_cast<unsigned char>(c)) || (allow_dash && (c == '-' || c == '_'));
}

// Replaces prefix + at least 15 key characters. OpenAI project and Anthropic
// keys carry '-' and '_' after the prefix ("sk-proj-…", "sk-ant-…"), so the
// run may include them there.
void mask_shaped(std::string& text, std::string_view prefix, bool allow_dash) {
  std::size_t at = 0;
  while ((at = text.find(prefix, at)) != std::string::npos) {
    auto end = at + prefix.size();
    while (end < text.size() && key_char(text[end], allow_dash)) ++end;
    if (end - at - prefix.size() >= 15) {
      text.replace(at, end - at, kRedacted);
      at += kRedacted.size();
    } else {
      at += prefix.size();
    }
  }
}

}  // namespace

std::string mask_secrets(std::string_view input) {
  std::string text(input);
  for (const auto name : kSecretVariables) {
    const auto value = core::env_value(name);
    if (value && value->size() > 5) replace_all(text, *value);
  }
  mask_shaped(text, "gsk_", false);
  mask_shaped(text, "sk-", true);
  return text;
}

}  // namespace glimmet::server
