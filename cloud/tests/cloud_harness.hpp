#pragma once
// A real cloud service on an ephemeral loopback port with a fresh data
// directory, Google replaced by its loopback fake, and a small blocking
// client that speaks the service's JSON.

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cloud/cloud_service.hpp"
#include "tests/fakes/google_oauth.hpp"

namespace glimmet::cloud::testing {

using nlohmann::json;

inline constexpr std::string_view kWebClient = "web-client.apps.googleusercontent.com";
inline constexpr std::string_view kDesktopClient = "desktop-client.apps.googleusercontent.com";
inline constexpr std::string_view kDesktopSecret = "desktop-secret";
inline constexpr std::string_view kWebSecret = "web-secret";
inline constexpr std::string_view kAdminEmail = "admin@example.test";

struct Reply {
  int status = 0;
  std::string body;
  net::Headers headers;
  json json_body() const;
  std::string header(std::string_view name) const;
  // The error code of an error envelope, or "" for a success.
  std::string error_code() const;
};

// A temporary directory removed with its contents at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct Account {
  std::string uid;
  std::string id_token;
  std::string refresh_token;
};

class CloudHarness {
 public:
  explicit CloudHarness(const std::function<void(CloudConfig&)>& adjust = {});
  ~CloudHarness();

  unsigned short port() const { return api_->port(); }
  CloudService& service() { return *service_; }
  fakes::FakeGoogleOAuth& google() { return google_; }
  const std::filesystem::path& data_dir() const { return dir_.path(); }

  Reply request(const std::string& method, const std::string& target, const std::string& body,
                const net::Headers& headers = {});
  Reply post(const std::string& path, const json& body, const std::string& id_token = {});
  Reply get(const std::string& path);

  Account sign_up(const std::string& email, const std::string& password = "secret-pass");
  Account anonymous();

  // Document helpers over the wire.
  Reply commit(const std::string& token, const json& writes);
  // A braced list of writes is always an array, even of one write.
  Reply commit(const std::string& token, std::initializer_list<json> writes) {
    json array = json::array();
    for (const auto& write : writes) array.push_back(write);
    return commit(token, array);
  }
  Reply set(const std::string& token, const std::string& path, const json& data);
  Reply read(const std::string& token, const std::string& path);
  Reply query(const std::string& token, const json& query);

 private:
  TempDir dir_;
  fakes::FakeServer google_server_;
  fakes::FakeGoogleOAuth google_;
  std::unique_ptr<server::ApiServer> api_;
  std::shared_ptr<CloudService> service_;
};

// A blocking client for any loopback port (the spawned service of the crash test).
Reply http_request(unsigned short port, const std::string& method, const std::string& target,
                   const std::string& body, const net::Headers& headers = {});

}  // namespace glimmet::cloud::testing
