/*
 * Runs a cloud service inside the test process, wired to the loopback Google fake, and turns each
 * helper call into a blocking HTTP request. The constructor registers the OAuth clients with the
 * fake, builds the server, mounts the service on it and only then starts listening. Account and
 * document helpers go through post, which adds the /cloud/v1 prefix and an optional bearer token,
 * and end in the free http_request. The one way around HTTP is stored, which queries the service's
 * own storage.
 */
#include "cloud/tests/cloud_harness.hpp"

#include "cloud/tests/test_database.hpp"

namespace glimmet::cloud::testing {

// The false argument turns off parse exceptions, so an empty or non-JSON body gives "" instead of
// throwing. An error object without a code gives "" too, so "" alone does not prove success; check
// the status as well.
std::string Reply::error_code() const {
  const auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("error")) return "";
  return parsed["error"].value("code", "");
}

// An update always carries "fields", even when they are null. Any other kind leaves "data" out
// when it is null, so a call with only kind and path gives just those two members.
json write_op(const std::string& kind, const std::string& path, const json& data) {
  json write = {{"op", kind}, {"path", path}};
  if (kind == "update")
    write["fields"] = data;
  else if (!data.is_null())
    write["data"] = data;
  return write;
}

Reply http_request(unsigned short port, const std::string& method, const std::string& target,
                   const std::string& body, const net::Headers& headers) {
  glimmet::testing::Request request{
      method, target, headers, {}, "127.0.0.1:" + std::to_string(port), std::chrono::seconds(60)};
  if (method != "GET") {
    request.headers.emplace_back("Content-Type", "application/json");
    request.body = body;
  }
  auto reply = glimmet::testing::http_request(port, request);
  // The crash test's writer counts on this exception to leave its loop once the process is gone.
  if (reply.closed) throw std::runtime_error("no answer to " + method + " " + target);
  return {std::move(reply)};
}

// Members are built in the order the header declares them, so google_server_ must stay declared
// before google_, which takes it here.
CloudHarness::CloudHarness(const std::function<void(CloudConfig&)>& adjust)
    : google_(google_server_) {
  google_.add_client(std::string(kDesktopClient), std::string(kDesktopSecret));
  google_.add_client(std::string(kWebClient), std::string(kWebSecret));

  server::ServerConfig server_config;
  server_config.host = "127.0.0.1";
  // Port 0 has the system pick a free port; port() reports the one in use.
  server_config.port = 0;
  server_config.threads = 2;
  server_config.log_dir = dir_.path() / "logs";
  api_ = std::make_unique<server::ApiServer>(server_config);

  CloudConfig config;
  config.data_dir = dir_.path() / "cloud";
  config.admin_emails = {std::string(kAdminEmail)};
  config.google.client_ids = {std::string(kWebClient), std::string(kDesktopClient)};
  config.google.jwks_url = google_.jwks_url();
  config.google.token_url = google_.token_url();
  config.google.authorization_url = google_server_.base_url() + "/o/oauth2/v2/auth";
  config.google.desktop_client_id = std::string(kDesktopClient);
  config.google.desktop_client_secret = std::string(kDesktopSecret);
  config.google.web_client_id = std::string(kWebClient);
  config.google.web_client_secret = std::string(kWebSecret);
  config.database_connections = 4;
  // Runs after the defaults, so a test can override any of them, and before the database URL is
  // derived: a URL set here is kept, and a changed data_dir is the one used below.
  if (adjust) adjust(config);
  if (config.database_url.empty()) config.database_url = database_url_for(config.data_dir);
  service_ = mount_cloud(*api_, config);
  api_->start();
}

// Stops the server while the service, the Google fake and the data folder still exist; they are
// destroyed after this body.
CloudHarness::~CloudHarness() { api_->stop(); }

Reply CloudHarness::request(const std::string& method, const std::string& target,
                            const std::string& body, const net::Headers& headers) {
  return http_request(port(), method, target, body, headers);
}

Reply CloudHarness::post(const std::string& path, const json& body, const std::string& id_token) {
  net::Headers headers;
  if (!id_token.empty()) headers.emplace_back("Authorization", "Bearer " + id_token);
  return request("POST", "/cloud/v1" + path, body.dump(), headers);
}

Reply CloudHarness::get(const std::string& path) { return request("GET", "/cloud/v1" + path, ""); }

Account CloudHarness::sign_up(const std::string& email, const std::string& password) {
  const auto reply = post("/auth/signUp", {{"email", email}, {"password", password}});
  if (reply.status != 200) throw std::runtime_error("sign-up failed: " + reply.body);
  const auto body = reply.json_body();
  return {body["user"]["uid"], body["idToken"], body["refreshToken"]};
}

Account CloudHarness::anonymous() {
  const auto reply = post("/auth/signInAnonymously", json::object());
  if (reply.status != 200) throw std::runtime_error("guest sign-in failed: " + reply.body);
  const auto body = reply.json_body();
  return {body["user"]["uid"], body["idToken"], body["refreshToken"]};
}

Reply CloudHarness::commit(const std::string& token, const json& writes) {
  return post("/documents/commit", {{"writes", writes}}, token);
}

Reply CloudHarness::set(const std::string& token, const std::string& path, const json& data) {
  // Unlike write_op, this sends "data" even when it is null.
  return commit(token, json::array({{{"op", "set"}, {"path", path}, {"data", data}}}));
}

Reply CloudHarness::read(const std::string& token, const std::string& path) {
  return post("/documents/get", {{"path", path}}, token);
}

storage::Rows CloudHarness::stored(const std::string& sql) {
  return stored_rows(service_->context().storage, sql);
}

Reply CloudHarness::query(const std::string& token, const json& query) {
  return post("/documents/query", query, token);
}

}  // namespace glimmet::cloud::testing
