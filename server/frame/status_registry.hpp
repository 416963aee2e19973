#pragma once
// The in-memory table of how each outside service is doing, reported by the
// health endpoint and updated by the relays. Shared by every request.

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

 private:
  HealthStatus* find(std::string_view name);

  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, HealthStatus>> entries_;  // display order
};

// Any value turned into a usable HTTP status: 100-599 as a number or decimal
// text passes, anything else is 500.
int safe_status(const nlohmann::json& value);

}  // namespace glimmet::server
