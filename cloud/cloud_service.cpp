/*
 * Builds the service from its config and answers the requests that reach it. The constructor opens
 * the storage, creates each store after the objects it refers to, and lets the route modules
 * register over one shared CloudContext. handle cuts off the prefix, finds the route by method and
 * path and awaits it, turning exceptions into JSON error answers. With shared storage the signing
 * keys come from the database, otherwise from a directory under data_dir.
 */
#include "cloud/cloud_service.hpp"

#include <spdlog/spdlog.h>

#include "cloud/errors.hpp"

namespace glimmet::cloud {

// The key is method and path joined by a space, e.g. "POST /v1/auth/signUp". Adding the same pair
// again replaces the earlier route.
void Routes::add(std::string_view method, std::string_view path, Route route) {
  routes_[std::string(method) + " " + std::string(path)] = std::move(route);
}

// Matches the whole path exactly, with no patterns or parameters. The pointer refers into the map
// and stays valid as other routes are added; null means no such route.
const Route* Routes::find(std::string_view method, std::string_view path) const {
  const auto it = routes_.find(std::string(method) + " " + std::string(path));
  return it == routes_.end() ? nullptr : &it->second;
}

ApiResponse json_response(const nlohmann::json& body, int status) {
  auto response = ApiResponse::json(status, body);
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

// The text goes out as given, without being parsed, so the caller must pass well-formed JSON.
ApiResponse raw_json_response(std::string body) {
  ApiResponse response;
  response.body = std::move(body);
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

ApiResponse error_response(const CloudError& error) {
  return json_response({{"error", {{"code", error.code()}, {"message", error.what()}}}},
                       error.status());
}

CloudService::CloudService(CloudConfig config) : config_(std::move(config)) {
  storage::StorageSettings storage_settings;
  storage_settings.database_url = config_.database_url;
  storage_settings.data_dir = config_.data_dir.string();
  storage_settings.readers = config_.database_readers;
  storage_settings.read_timeout = config_.read_timeout;
  storage_settings.connections = config_.database_connections;
  storage_ = storage::open_storage(storage_settings);
  // Addresses kept in an earlier form (by releases before the folding, which
  // knew SQLite only) reach their accounts as typed today.
  int renamed = 0;
  if (!storage_->shared())
    storage::transact_now(*storage_, storage::Access::write,
                          [&renamed](storage::Session& db) -> net::awaitable<void> {
                            auto renaming = auth::renormalize_stored_emails(db);
                            renamed = co_await std::move(renaming);
                          });
  if (renamed)
    spdlog::info("[cloud] {} stored e-mail addresses brought to their folded form", renamed);
  // Counting resumes from the version in the database, so the hub has to be created after the
  // storage is open.
  hub_ = std::make_shared<listen::ChangeHub>(storage_->documents().stored_version());
  documents_ = std::make_unique<documents::DocumentStore>(
      storage_->documents(), hub_, documents::StoreSettings{config_.daily_write_quota});
  if (storage_->shared()) {
    // Every instance signs and verifies with the database's keys, and reads
    // them again every minute (a key is published well before it signs).
    keys_ = std::make_unique<auth::KeyStore>(*storage_, config_.keys);
    storage_->every(std::chrono::seconds(60), [keys = keys_.get()] { return keys->refresh(); });
    storage_->follow_commits(hub_);
  } else {
    keys_ = std::make_unique<auth::KeyStore>(config_.data_dir / "keys", config_.keys);
  }
  tokens_ = std::make_unique<auth::Tokens>(
      *keys_, auth::TokenSettings{config_.issuer, config_.audience, config_.token_lifetime,
                                  std::chrono::seconds(60), config_.admin_emails});
  http_ = std::make_unique<net::HttpClient>(net::HttpClientOptions{config_.extra_ca_file});
  google_ = std::make_unique<auth::GoogleIdentity>(*http_, config_.google);
  auth::AuthSettings auth_settings;
  auth_settings.recent_login = config_.recent_login;
  auth_settings.guests_per_address_per_minute = config_.guests_per_address_per_minute;
  auth_settings.guests_per_minute = config_.guests_per_minute;
  auth_ = std::make_unique<auth::AuthService>(*storage_, *tokens_, *google_, *documents_,
                                              auth_settings);
  // The callback keeps a bare pointer to the AuthService. That holds because auth_ is created
  // before password_reset_ and, being declared earlier, destroyed after it.
  password_reset_ = std::make_unique<auth::PasswordReset>(
      *storage_, config_.password_reset, [auth = auth_.get()](std::string email) {
        return auth->forget_failed_sign_ins(std::move(email));
      });
  // The context holds nothing but references, so it can be built only once all the stores exist.
  // The routes get a reference to it in turn; routes_ is declared last and therefore destroyed
  // before it.
  context_ = std::make_unique<CloudContext>(CloudContext{config_, *storage_, *hub_, *documents_,
                                                         *keys_, *tokens_, *auth_, *google_, *http_,
                                                         *password_reset_});
  add_auth_routes(routes_, *context_);
  add_document_routes(routes_, *context_);
  add_listen_routes(routes_, *context_);
  add_function_routes(routes_, *context_);
  add_desktop_auth_routes(routes_, *context_);
  add_password_reset_routes(routes_, *context_);
}

// Members are destroyed in reverse order of declaration, so the stores would go before storage_
// does. Hence the explicit shutdown here, while all of them still exist.
CloudService::~CloudService() {
  // Queued database work refers to the stores: let it finish before they go.
  storage_->shutdown();
}

net::awaitable<ApiResponse> CloudService::handle(ApiRequest& request) {
  std::string_view path = request.path;
  // Cuts by length without comparing: "/cloud" has 6 characters, so "/cloud/v1/auth/signUp"
  // becomes "/v1/auth/signUp". The min matters for a shorter path, where remove_prefix beyond the
  // end would be undefined behaviour.
  path.remove_prefix(std::min(path.size(), kPrefix.size()));
  const auto* route = routes_.find(request.method(), path);
  if (!route) {
    co_return error_response(CloudError(
        404, "not-found",
        "There is no " + std::string(request.method()) + " " + request.path + " in this service."));
  }
  // Handlers are tried from top to bottom, so std::exception must stay last: further up it would
  // also catch nlohmann's exceptions, and a malformed request would be answered as an internal
  // error.
  try {
    auto pending_call = (*route)(request);
    // The await has to happen inside the try block, since a route's exceptions surface here when
    // its coroutine is resumed, not where it is called.
    co_return co_await std::move(pending_call);
  } catch (const CloudError& error) {
    co_return error_response(error);
  } catch (const storage::StorageError& error) {
    // A read over its time limit is logged as a warning and answered 504; other storage failures
    // are logged as errors and answered 503, with the detail kept to the log.
    if (error.kind() == storage::StorageError::Kind::timeout) {
      spdlog::warn("[cloud] read on {} stopped after its time limit", request.path);
      co_return error_response(CloudError(504, "deadline-exceeded", "Deadline exceeded."));
    }
    spdlog::error("[cloud] database failure on {}: {}", request.path, error.what());
    co_return error_response(
        CloudError(503, "unavailable", "The service is currently unavailable."));
  } catch (const nlohmann::json::exception& error) {
    co_return error_response(invalid_argument(std::string("Malformed request: ") + error.what()));
  } catch (const std::exception& error) {
    spdlog::error("[cloud] failure on {}: {}", request.path, error.what());
    co_return error_response(CloudError(500, "internal", "An internal error occurred."));
  }
}

// The page address must be settled before the config is moved into the service, because the
// constructor already hands the reset settings to PasswordReset.
std::shared_ptr<CloudService> mount_cloud(server::ApiServer& server, CloudConfig config) {
  // Without an address of its own the reset link opens this service's page.
  if (config.password_reset.page_url.empty())
    config.password_reset.page_url =
        "http://localhost:" + std::to_string(server.port()) + "/reset-password";
  auto service = std::make_shared<CloudService>(std::move(config));
  server.router().mount(std::string(CloudService::kPrefix) + "/",
                        [service](ApiRequest& request) { return service->handle(request); });
  return service;
}

}  // namespace glimmet::cloud
