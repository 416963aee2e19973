/*
 * Serves an update manifest and installer downloads by registering GET routes on a FakeServer that
 * it borrows, so that server has to outlive it. The publish methods for files return the full
 * address, so a file that a manifest is to name is published first.
 */
#include "tests/fakes/release_service.hpp"

namespace glimmet::fakes {

// Until a manifest is published, the manifest path answers 204 with an empty body.
FakeReleaseService::FakeReleaseService(FakeServer& server) : server_(server) {
  answer_manifest_with({204, {}, ""});
}

std::string FakeReleaseService::endpoint() const {
  return server_.base_url() + std::string(kManifestPath);
}

void FakeReleaseService::publish_manifest(const nlohmann::json& manifest) {
  answer_manifest_with(FakeResponse::json(200, manifest.dump()));
}

void FakeReleaseService::answer_manifest_with(FakeResponse response) {
  // The handler owns the response and returns a copy per request, so repeated polls get the same
  // answer.
  server_.route("GET", std::string(kManifestPath),
                [response = std::move(response)](const FakeRequest&) { return response; });
}

std::string FakeReleaseService::publish_file(const std::string& name, std::string bytes,
                                             bool announce_length) {
  FakeResponse file{200, {{"Content-Type", "application/octet-stream"}}, std::move(bytes)};
  if (!announce_length) file.headers.emplace_back("Transfer-Encoding", "chunked");
  auto path = "/downloads/" + name;
  server_.route("GET", path, [file = std::move(file)](const FakeRequest&) { return file; });
  return server_.base_url() + path;
}

std::string FakeReleaseService::publish_held_file(const std::string& name, std::string bytes,
                                                  std::shared_ptr<FakeGate> gate,
                                                  std::size_t sent_at_once) {
  FakeResponse file{200, {{"Content-Type", "application/octet-stream"}}, std::move(bytes)};
  // Copies of the response share this one gate through the shared_ptr, so the caller can keep its
  // own pointer and open it later.
  file.gate = std::move(gate);
  file.gate_after = sent_at_once;
  auto path = "/downloads/" + name;
  server_.route("GET", path, [file = std::move(file)](const FakeRequest&) { return file; });
  return server_.base_url() + path;
}

}  // namespace glimmet::fakes
