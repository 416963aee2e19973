#pragma once
// The release service the desktop updater talks to: the release manifest at
// /desktop-updates/latest.json (or a scripted answer such as 204, 500 or a
// slow one) and installer files under /downloads/.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/fakes/fake_server.hpp"

namespace glimmet::fakes {

class FakeReleaseService {
 public:
  static constexpr std::string_view kManifestPath = "/desktop-updates/latest.json";

  explicit FakeReleaseService(FakeServer& server);

  // The update endpoint to configure the host with.
  std::string endpoint() const;

  void publish_manifest(const nlohmann::json& manifest);
  void answer_manifest_with(FakeResponse response);

  // Serves `bytes` at /downloads/<name> and returns its address. Without
  // `announce_length` the body is sent chunked, with no Content-Length.
  std::string publish_file(const std::string& name, std::string bytes, bool announce_length = true);
  // Serves the first `sent_at_once` bytes at once and the rest when `gate`
  // opens (with the whole Content-Length): a download in progress.
  std::string publish_held_file(const std::string& name, std::string bytes,
                                std::shared_ptr<FakeGate> gate, std::size_t sent_at_once);

 private:
  FakeServer& server_;
};

}  // namespace glimmet::fakes
