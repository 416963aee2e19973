#include "server/common/settings.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/env.hpp"
#include "core/text.hpp"

namespace glimmet::server::settings {

std::string base_url(std::string_view variable, std::string_view fallback) {
  auto value = core::env_trimmed(variable).value_or(std::string(fallback));
  while (!value.empty() && value.back() == '/') value.pop_back();
  return value;
}

std::string gemini_base() {
  return base_url("GEMINI_BASE_URL", "https://generativelanguage.googleapis.com");
}
std::string openai_base() { return base_url("OPENAI_BASE_URL", "https://api.openai.com/v1"); }
std::string deepseek_base() { return base_url("DEEPSEEK_BASE_URL", "https://api.deepseek.com"); }
std::string anthropic_base() { return base_url("ANTHROPIC_BASE_URL", "https://api.anthropic.com"); }
std::string openrouter_base() {
  return base_url("OPENROUTER_BASE_URL", "https://openrouter.ai/api/v1");
}
std::string groq_base() { return base_url("GROQ_BASE_URL", "https://api.groq.com/openai/v1"); }
std::string xai_base() { return base_url("XAI_BASE_URL", "https://api.x.ai/v1"); }
std::string gemini_key_console() {
  return base_url("GEMINI_KEY_CONSOLE_URL", "https://aistudio.google.com/app/apikey");
}
std::string public_web_address() {
  return base_url("PUBLIC_WEB_ORIGIN", "https://glimmet-den.web.app");
}
std::string omdb_url() { return core::env_or("OMDB_BASE_URL", "https://www.omdbapi.com/"); }
std::string sportsdb_base() {
  return base_url("SPORTSDB_BASE_URL", "https://www.thesportsdb.com/api/v1/json");
}
std::string openrouteservice_base() {
  return base_url("OPENROUTESERVICE_BASE_URL", "https://api.openrouteservice.org");
}

std::chrono::milliseconds provider_timeout() {
  const auto text = core::env_or("PROVIDER_TIMEOUT_SECONDS", "300");
  int seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc{} || end != text.data() + text.size() || seconds <= 0) seconds = 300;
  return std::chrono::seconds(seconds);
}

std::vector<std::string> calendar_origins() {
  return core::split_list(core::env_or("CALENDAR_ALLOWED_ORIGINS",
                                       "https://www.googleapis.com,https://graph.microsoft.com"));
}

std::vector<std::string> admin_emails() {
  auto emails = core::split_list(core::env_or("ADMIN_EMAILS", ""));
  for (auto& email : emails)
    std::transform(email.begin(), email.end(), email.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return emails;
}

}  // namespace glimmet::server::settings
