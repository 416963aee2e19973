#pragma once
// The account and document service as one object: its database, keys,
// stores and routes. glimmet-server mounts it under /cloud; glimmet-cloud
// runs it alone.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "cloud/auth/auth_service.hpp"
#include "cloud/auth/google_identity.hpp"
#include "cloud/auth/key_store.hpp"
#include "cloud/auth/password_reset.hpp"
#include "cloud/auth/tokens.hpp"
#include "cloud/cloud_config.hpp"
#include "cloud/documents/document_store.hpp"
#include "cloud/errors.hpp"
#include "cloud/listen/change_hub.hpp"
#include "cloud/storage/storage.hpp"
#include "core/net/http_client.hpp"
#include "server/frame/api_server.hpp"

namespace glimmet::cloud {

using server::ApiRequest;
using server::ApiResponse;
using Route = std::function<net::awaitable<ApiResponse>(ApiRequest&)>;

// What the route modules share.
struct CloudContext {
  const CloudConfig& config;
  storage::Storage& storage;
  listen::ChangeHub& hub;
  documents::DocumentStore& documents;
  auth::KeyStore& keys;
  auth::Tokens& tokens;
  auth::AuthService& auth;
  auth::GoogleIdentity& google;
  net::HttpClient& http;
  auth::PasswordReset& password_reset;
};

class Routes {
 public:
  // `path` below the prefix, e.g. "/v1/auth/signUp".
  void add(std::string_view method, std::string_view path, Route route);
  const Route* find(std::string_view method, std::string_view path) const;

 private:
  std::map<std::string, Route, std::less<>> routes_;
};

class CloudService {
 public:
  static constexpr std::string_view kPrefix = "/cloud";

  explicit CloudService(CloudConfig config);
  ~CloudService();
  CloudService(const CloudService&) = delete;
  CloudService& operator=(const CloudService&) = delete;

  net::awaitable<ApiResponse> handle(ApiRequest& request);

  const CloudConfig& config() const { return config_; }
  CloudContext& context() { return *context_; }

 private:
  CloudConfig config_;
  std::unique_ptr<storage::Storage> storage_;
  std::shared_ptr<listen::ChangeHub> hub_;
  std::unique_ptr<documents::DocumentStore> documents_;
  std::unique_ptr<auth::KeyStore> keys_;
  std::unique_ptr<auth::Tokens> tokens_;
  std::unique_ptr<net::HttpClient> http_;
  std::unique_ptr<auth::GoogleIdentity> google_;
  std::unique_ptr<auth::AuthService> auth_;
  std::unique_ptr<auth::PasswordReset> password_reset_;
  std::unique_ptr<CloudContext> context_;
  Routes routes_;
};

// Mounts the service under "/cloud/" on an API server; the server's router
// keeps it alive for as long as the server lives.
std::shared_ptr<CloudService> mount_cloud(server::ApiServer& server, CloudConfig config);

// JSON answers: the error envelope and plain bodies, never cached.
ApiResponse error_response(const CloudError& error);
ApiResponse json_response(const nlohmann::json& body, int status = 200);
// A body already written as JSON text (answers that splice stored documents).
ApiResponse raw_json_response(std::string body);

// Route registration of each module.
void add_auth_routes(Routes& routes, CloudContext& context);
void add_document_routes(Routes& routes, CloudContext& context);
void add_listen_routes(Routes& routes, CloudContext& context);
void add_function_routes(Routes& routes, CloudContext& context);
void add_desktop_auth_routes(Routes& routes, CloudContext& context);
void add_password_reset_routes(Routes& routes, CloudContext& context);

// The client's address for rate limiting: the peer, or behind a trusted proxy the hop it saw.
std::string client_address(const ApiRequest& request, const CloudConfig& config);

}  // namespace glimmet::cloud
