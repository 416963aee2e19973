/*
 * Keeps one status entry per outside service behind a mutex and turns the table into JSON. The
 * constructor creates the full set of entries; afterwards update_from_env and set change them
 * through assign, which raises a version number on a real change. to_json_text compares that
 * number with the one its cached text was built from. Apart from the table, safe_status reduces a
 * JSON value to an HTTP status.
 */
#include "server/frame/status_registry.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/env.hpp"

namespace glimmet::server {
namespace {

struct ProviderKeys {
  std::string_view name;
  std::initializer_list<std::string_view> variables;
};

// Same variables, same order, as the chat relays look them up.
const ProviderKeys kProviders[] = {
    {"Gemini Flash", {"GEMINI_API_KEY", "BUNDLE_GEMINI_API_KEY"}},
    {"Llama", {"OPENROUTER_API_KEY", "GROQ_API_KEY", "LLAMA_API_Key", "Llama_API_Key"}},
    {"Claude", {"Claude_API_Key", "CLAUDE_API_KEY", "ANTHROPIC_API_KEY"}},
    {"OpenAI", {"Open_Ai_Key"}},
    {"DeepSeek", {"Deepseek_API_Key", "DEEPSEEK_API_KEY", "DeepSeek_API_Key"}},
    {"Grok", {"XAI_API_KEY", "xAI_API_Key", "XAI_API_Key", "Grok_API_Key"}},
};

}  // namespace

// Entries are added only here, so pointers from find stay valid and the display order is fixed.
ServiceStatusRegistry::ServiceStatusRegistry() {
  for (const auto& provider : kProviders)
    entries_.push_back({std::string(provider.name), {"initializing", "System starting", "api"}});
  for (const char* name : {"Google Calendar", "Maps", "Weather"})
    entries_.push_back({name, {"not_configured", "Not Configured", "service"}});
}

HealthStatus* ServiceStatusRegistry::find(std::string_view name) {
  for (auto& [key, status] : entries_)
    if (key == name) return &status;
  return nullptr;
}

void ServiceStatusRegistry::assign(HealthStatus& entry, std::string_view status,
                                   std::string_view detail) {
  // Equal values leave the version alone, so repeated updates do not force the JSON text to be
  // rebuilt. The caller must hold mutex_.
  if (entry.status == status && entry.detail == detail) return;
  entry.status = std::string(status);
  entry.detail = std::string(detail);
  ++version_;
}

void ServiceStatusRegistry::update_from_env() {
  std::lock_guard lock(mutex_);
  for (const auto& provider : kProviders) {
    // Dereferenced below without a null check, because the constructor builds an entry from each
    // row of the same table. Weather and Maps further down rely on the constructor's list in the
    // same way.
    auto* entry = find(provider.name);
    // A present key lifts only "initializing" and "not_configured"; a "down" or "slow" reported
    // through set stays. A missing key gives "not_configured" from any state.
    if (!core::first_env(provider.variables)) {
      assign(*entry, "not_configured", "No API Key");
    } else if (entry->status == "initializing" || entry->status == "not_configured") {
      // A key added after start must not keep reporting "No API Key".
      assign(*entry, "healthy", "Online");
    }
  }
  for (const char* name : {"Weather", "Maps"})
    assign(*find(name), "not_configured", "Not Configured");
}

void ServiceStatusRegistry::set(std::string_view name, std::string_view status,
                                std::optional<std::string> detail) {
  std::lock_guard lock(mutex_);
  auto* entry = find(name);
  if (!entry) return;
  // Through assign, so the health answer's cached text follows the change.
  assign(*entry, status,
         detail ? std::move(*detail) : (status == "healthy" ? "Online" : std::string(status)));
}

std::optional<HealthStatus> ServiceStatusRegistry::get(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (const auto& [key, status] : entries_)
    if (key == name) return status;
  return std::nullopt;
}

nlohmann::ordered_json ServiceStatusRegistry::to_json_locked() const {
  nlohmann::ordered_json ordered = nlohmann::ordered_json::object();
  for (const auto& [key, s] : entries_)
    ordered[key] = {{"status", s.status}, {"detail", s.detail}, {"type", s.type}};
  return ordered;
}

nlohmann::ordered_json ServiceStatusRegistry::to_json() const {
  std::lock_guard lock(mutex_);
  return to_json_locked();
}

std::string ServiceStatusRegistry::to_json_text() const {
  std::lock_guard lock(mutex_);
  // text_version_ starts at the largest 64-bit value and version_ at 0, so the first call builds
  // the text. The locked helper is used because mutex_ is not recursive and to_json would lock it
  // again.
  if (text_version_ != version_) {
    text_ = to_json_locked().dump();
    text_version_ = version_;
  }
  return text_;
}

int safe_status(const nlohmann::json& value) {
  auto in_range = [](long long n) { return n >= 100 && n <= 599; };
  if (value.is_number_integer() && in_range(value.get<long long>())) return value.get<int>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (std::trunc(d) == d && in_range(static_cast<long long>(d))) return static_cast<int>(d);
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    long long n = 0;
    // from_chars skips no blanks and the whole text must be used up: "404" gives 404, while " 404"
    // and "404 OK" end as 500.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc{} && end == text.data() + text.size() && in_range(n))
      return static_cast<int>(n);
  }
  return 500;
}

}  // namespace glimmet::server
