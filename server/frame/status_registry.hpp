#pragma once
// The in-memory table of how each outside service is doing, reported by the
// health endpoint and updated by the relays. Shared by every request.

#include <cstdint>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glimmet::server {

struct HealthStatus {
  std::string status;  // healthy, slow, down, not_configured, permission_required, initializing
  std::string detail;
  std::string type;  // "api" or "service"
};

class ServiceStatusRegistry {
 public:
  ServiceStatusRegistry();

  // Re-derives the AI providers' entries from which keys the environment holds.
  void update_from_env();
  // Unknown names are ignored; the detail defaults to "Online" for healthy,
  // else to the status word.
  void set(std::string_view name, std::string_view status, std::optional<std::string> detail = {});
  std::optional<HealthStatus> get(std::string_view name) const;
  nlohmann::ordered_json to_json() const;  // in display order
  // The same as JSON text, rebuilt only after a change: the health endpoint
  // answers it on every poll.
  std::string to_json_text() const;

 private:
  HealthStatus* find(std::string_view name);
  // Assigns and notes whether anything changed.
  void assign(HealthStatus& entry, std::string_view status, std::string_view detail);
  nlohmann::ordered_json to_json_locked() const;

  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, HealthStatus>> entries_;  // display order
  std::uint64_t version_ = 0;
  mutable std::uint64_t text_version_ = ~std::uint64_t{0};
  mutable std::string text_;
};

// Any value turned into a usable HTTP status: 100-599 as a number or decimal
// text passes, anything else is 500.
int safe_status(const nlohmann::json& value);

}  // namespace glimmet::server
