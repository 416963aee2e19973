#include "lib/app_context.hpp"

#include <charconv>
#include <optional>

#include "bridge/commands.hpp"
#include "core/base64.hpp"
#include "core/env.hpp"
#include "lib/build_settings.hpp"

namespace glimmet::host {

namespace {

constexpr std::string_view kUpdatePath = "/desktop-updates/latest.json";

// An https address, or plain http to this machine's loopback address (a
// release service run for tests).
bool is_update_endpoint(const std::string& url) {
  constexpr std::string_view secure = "https://";
  constexpr std::string_view loopback = "http://127.0.0.1:";
  std::string_view rest;
  if (url.starts_with(secure))
    rest = std::string_view(url).substr(secure.size());
  else if (url.starts_with(loopback))
    rest = std::string_view(url).substr(loopback.size());
  else
    return false;
  if (!rest.ends_with(kUpdatePath)) return false;
  // What is left between prefix and path is the host, or just the port for loopback, whose prefix
  // already ends in a colon: port 9000 leaves "9000". Refusing a slash here keeps extra path
  // segments out.
  auto host = rest.substr(0, rest.size() - kUpdatePath.size());
  return !host.empty() && host.find_first_of("/?# ") == std::string_view::npos;
}

// A minisign public-key file: an "untrusted comment:" line, then the key.
// Its Base64 text is 152 characters long for most keys, 148 for one in 256:
// minisign writes the key id in the comment without its leading zeros.
bool is_minisign_key(const std::string& text) {
  auto decoded = core::base64_decode(text);
  if (!decoded) return false;
  std::string_view file = *decoded;
  auto newline = file.find('\n');
  return file.starts_with("untrusted comment:") && newline != std::string_view::npos &&
         newline + 1 < file.size();
}

// 1 to 1 TiB worth of MiB, digits only.
std::optional<std::uint64_t> whole_mebibytes(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || value < 1 || value > (1u << 20))
    return std::nullopt;
  return value;
}

// An origin is scheme, host and optional port, so even a single trailing slash is refused.
bool is_http_origin(const std::string& origin) {
  std::string_view rest = origin;
  if (rest.starts_with("http://"))
    rest.remove_prefix(7);
  else if (rest.starts_with("https://"))
    rest.remove_prefix(8);
  else
    return false;
  return !rest.empty() && rest.find_first_of("/?# ") == std::string_view::npos;
}

}  // namespace

ContextInputs built_in_inputs() {
  // The update settings may be replaced from the environment, so that tests
  // can point a built host at a release service of their own.
  return {core::env_or("GLIMMET_UPDATE_ENDPOINT", build::kUpdateEndpoint),
          core::env_or("GLIMMET_UPDATE_PUBLIC_KEY", build::kUpdatePublicKey), build::kApiOrigin,
          core::env_or("GLIMMET_UPDATE_MAX_DOWNLOAD_MIB", build::kUpdateMaxDownloadMib)};
}

core::Result<AppContext, std::string> build_context(const ContextInputs& inputs) {
  if (!is_update_endpoint(inputs.update_endpoint))
    return core::Failure(
        std::string(
            "the update endpoint must be an https address (or http on 127.0.0.1) ending in ") +
        std::string(kUpdatePath));
  if (!inputs.update_public_key.empty() && !is_minisign_key(inputs.update_public_key))
    return core::Failure(
        std::string("the update public key must be the Base64 text of a minisign public-key file"));
  const auto max_download_mib = whole_mebibytes(inputs.update_max_download_mib);
  if (!max_download_mib)
    return core::Failure(std::string(
        "the update download limit must be a whole number of MiB between 1 and 1048576"));
  if (!is_http_origin(inputs.api_origin))
    return core::Failure(std::string("the API origin must be an http or https origin"));

  AppContext context;
  context.identity = {
      .product_name = "The Glimmet Den",
      .version = "1.1.7",
      .identifier = "dev.quorvel.glimmetden",
      .company = "Quorvel",
      .file_description = "The Glimmet Den",
  };
  context.main_window.label = "main";
  context.main_window.title = "The Glimmet Den";
  context.main_window.inner_width = 800;
  context.main_window.inner_height = 600;
  context.main_window.start_path = "/app.html";
  context.permitted_commands = bridge::permitted_commands();
  context.updates = {inputs.update_endpoint, inputs.update_public_key, *max_download_mib << 20};
  context.api_origin = inputs.api_origin;
  return context;
}

}  // namespace glimmet::host
