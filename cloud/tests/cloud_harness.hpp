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
#include "tests/support/http_client.hpp"
#include "tests/support/temp_folder.hpp"

namespace glimmet::cloud::testing {

using nlohmann::json;

inline constexpr std::string_view kWebClient = "web-client.apps.googleusercontent.com";
inline constexpr std::string_view kDesktopClient = "desktop-client.apps.googleusercontent.com";
inline constexpr std::string_view kDesktopSecret = "desktop-secret";
inline constexpr std::string_view kWebSecret = "web-secret";
inline constexpr std::string_view kAdminEmail = "admin@example.test";

// The shared reply, with the service's JSON and its error envelope read out.
struct Reply : glimmet::testing::Reply {
  nlohmann::json json_body() const { return glimmet::testing::Reply::json(); }
  // The error code of an error envelope, or "" for a success.
  std::string error_code() const;
};

using glimmet::testing::TempFolder;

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

  // What the service stored, by a statement of its own database.
  storage::Rows stored(const std::string& sql);

 private:
  TempFolder dir_{"glimmet-cloud"};
  fakes::FakeServer google_server_;
  fakes::FakeGoogleOAuth google_;
  std::unique_ptr<server::ApiServer> api_;
  std::shared_ptr<CloudService> service_;
};

// One write of a commit: {"op", "path"} with the document's "data", or the
// "fields" of an update.
json write_op(const std::string& kind, const std::string& path, const json& data = nullptr);

// A request to any loopback port (the spawned service of the crash test);
// anything but GET carries `body` as JSON. An exception when no answer came.
Reply http_request(unsigned short port, const std::string& method, const std::string& target,
                   const std::string& body, const net::Headers& headers = {});

}  // namespace glimmet::cloud::testing
