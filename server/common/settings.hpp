#pragma once
// Addresses and limits of the outside services. Like the keys, they are read
// from the environment when a request needs them, so tests and deployments can
// point a service elsewhere without a restart.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace glimmet::server::settings {

// The variable's value without a trailing '/', or the fallback.
std::string base_url(std::string_view variable, std::string_view fallback);

std::string gemini_base();      // GEMINI_BASE_URL
std::string openai_base();      // OPENAI_BASE_URL (with the /v1 path)
std::string deepseek_base();    // DEEPSEEK_BASE_URL
std::string anthropic_base();   // ANTHROPIC_BASE_URL
std::string openrouter_base();  // OPENROUTER_BASE_URL (with /api/v1)
std::string groq_base();        // GROQ_BASE_URL (with /openai/v1)
std::string xai_base();         // XAI_BASE_URL (with /v1)
std::string gemini_key_console();
std::string public_web_address();  // sent to OpenRouter as the referrer
std::string omdb_url();
std::string sportsdb_base();  // SPORTSDB_BASE_URL (TheSportsDB's v1 JSON API, before the key)
std::string openrouteservice_base();

// Chat relays wait this long for a provider (PROVIDER_TIMEOUT_SECONDS, default 300).
std::chrono::milliseconds provider_timeout();

// The calendar relay's targets as origins ("https://www.googleapis.com").
std::vector<std::string> calendar_origins();

// Lower-cased administrator addresses (ADMIN_EMAILS, comma-separated).
std::vector<std::string> admin_emails();

}  // namespace glimmet::server::settings
