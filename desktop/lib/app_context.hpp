#pragma once
// Everything the host is configured with before its window opens.

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.hpp"
#include "platform/platform.hpp"

namespace glimmet::host {

struct Identity {
  std::string product_name;
  std::string version;
  // Also names the per-user folder of the web view's profile.
  std::string identifier;
  std::string company;
  std::string file_description;
};

struct UpdateSettings {
  std::string endpoint;
  // Base64 of a minisign public-key file; empty when updates are not set up.
  std::string public_key;
  std::uint64_t max_download_bytes = 0;
};

struct AppContext {
  Identity identity;
  platform::WindowSettings main_window;
  platform::WebViewSettings web_view;
  std::vector<std::string> permitted_commands;
  UpdateSettings updates;
  // Where the UI reaches the API service.
  std::string api_origin;
};

struct ContextInputs {
  std::string update_endpoint;
  std::string update_public_key;
  std::string api_origin;
  // The largest installer downloaded, in MiB (whole number, at least 1).
  std::string update_max_download_mib = "1024";
};

// The inputs this executable was built with.
ContextInputs built_in_inputs();

// Builds and checks the context; fails with a sentence naming the bad input.
core::Result<AppContext, std::string> build_context(const ContextInputs& inputs);

}  // namespace glimmet::host
