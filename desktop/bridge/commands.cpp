/*
 * Turns the raw text of a page message into one typed command or an error that can be sent back.
 * parse_message applies its checks in a fixed order: size, JSON shape, token, permitted name, and
 * then the arguments of the command named. The small argument readers return either the value or a
 * ready error, which the branches pass on unchanged. Nothing is executed here, so a command that
 * comes out has already passed its argument checks.
 */
#include "bridge/commands.hpp"

#include <algorithm>

namespace glimmet::host::bridge {

namespace {

using nlohmann::json;

BridgeError invalid(std::string message) {
  return {"desktop-bridge/invalid-argument", std::move(message)};
}

// Reads a required text argument of at most `max` bytes.
std::variant<std::string, BridgeError> text_arg(const json& args, const char* name,
                                                std::size_t max) {
  auto it = args.find(name);
  if (it == args.end() || !it->is_string())
    return invalid(std::string("The argument \"") + name + "\" must be text.");
  // The reference avoids copying a text that may turn out too long. size() counts UTF-8 bytes, not
  // characters, so "é" uses 2 of the limit.
  const auto& text = it->get_ref<const std::string&>();
  if (text.size() > max) return invalid(std::string("The argument \"") + name + "\" is too long.");
  return text;
}

// A handle or channel number the host gave out.
std::variant<std::uint64_t, BridgeError> number_arg(const json& args, const char* name) {
  auto it = args.find(name);
  // The JSON parser stores whole numbers from zero up as unsigned, so -1, 1.5 and "3" are all
  // refused here.
  if (it == args.end() || !it->is_number_unsigned())
    return invalid(std::string("The argument \"") + name + "\" must be a handle.");
  return it->get<std::uint64_t>();
}

// The bridge script sends a function argument as {"__glimmetChannel": id}.
std::variant<std::uint64_t, BridgeError> channel_arg(const json& args, const char* name) {
  auto it = args.find(name);
  if (it == args.end() || !it->is_object())
    return invalid(std::string("The argument \"") + name + "\" must be a function.");
  // For {"onEvent": {"__glimmetChannel": 7}} this returns 7. When the inner number is missing or
  // of a wrong type, the error names "__glimmetChannel" and not the outer argument.
  return number_arg(*it, "__glimmetChannel");
}

}  // namespace

// A new command needs its name in the permitted list given to parse_message and also a branch
// there; with only one of the two it is answered as not allowed.
std::vector<std::string> permitted_commands() {
  return {std::string(command::google_oauth_desktop),
          std::string(command::open_url),
          std::string(command::clipboard_write_text),
          std::string(command::app_version),
          std::string(command::event_listen),
          std::string(command::event_unlisten),
          std::string(command::update_check),
          std::string(command::update_download_and_install),
          std::string(command::update_release),
          std::string(command::app_restart),
          std::string(command::google_calendar_oauth_desktop)};
}

const std::vector<std::string>& host_events() {
  // Built once, on the first call, and then shared, so the returned reference stays valid while
  // the program runs. A listen request for a name outside this list is refused.
  static const std::vector<std::string> events{"glimmet-menu-new-chat", "glimmet-menu-about",
                                               "glimmet-menu-support"};
  return events;
}

bool is_openable_url(std::string_view url) {
  if (url.empty() || url.size() > limit::url_bytes) return false;
  // Refuses spaces, control characters and DEL anywhere in the address. Reading the bytes as
  // unsigned matters: as negative values, the bytes of non-ASCII letters would fall under the 0x20
  // test and be refused too.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  // Schemes are case-insensitive, so "HTTPS" has to match "https". Only A to Z are changed, which
  // keeps the result independent of the locale.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  auto rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    // A host is required: "https:foo" or "https:///x" open nothing sensible.
    return rest.starts_with("//") && rest.size() > 2 && rest[2] != '/';
  }
  // These have no host part, so any text after the colon will do; a bare "mailto:" is refused.
  if (scheme == "mailto" || scheme == "tel") return !rest.empty();
  return false;
}

std::variant<Command, BridgeError> parse_message(std::string_view message, std::string_view token,
                                                 const std::vector<std::string>& permitted) {
  // Tested before parsing, so an oversized message costs no JSON work.
  if (message.size() > limit::message_bytes)
    return BridgeError{"desktop-bridge/message-too-large", "The request is too large."};
  json parsed = json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object() || !parsed.contains("command") || !parsed["command"].is_string())
    return BridgeError{"desktop-bridge/malformed-request", "The request is not a bridge command."};
  // An empty expected token refuses every message, so a bridge set up without a secret accepts
  // nothing. The token is tested before the command name, so a sender without it gets the same
  // answer for known and unknown commands.
  auto sent_token = parsed.find("token");
  if (token.empty() || sent_token == parsed.end() || !sent_token->is_string() ||
      *sent_token != token)
    return BridgeError{"desktop-bridge/forbidden", "This page may not use the desktop bridge."};

  // This refers into parsed, which must stay alive and unchanged while name is in use. Error texts
  // quote at most its first 64 bytes.
  const auto& name = parsed["command"].get_ref<const std::string&>();
  if (std::find(permitted.begin(), permitted.end(), name) == permitted.end())
    return BridgeError{"desktop-bridge/command-not-allowed",
                       "The command \"" + name.substr(0, 64) + "\" is not allowed."};

  // Missing and null arguments both count as an empty object, so commands without arguments may
  // leave them out. Other types, such as a list, are refused.
  json args = parsed.value("args", json::object());
  if (args.is_null()) args = json::object();
  if (!args.is_object()) return invalid("The arguments must be an object.");

  if (name == command::app_version) return AppVersion{};
  if (name == command::open_url) {
    auto url = text_arg(args, "url", limit::url_bytes);
    if (auto* error = std::get_if<BridgeError>(&url)) return *error;
    auto& text = std::get<std::string>(url);
    if (!is_openable_url(text))
      return BridgeError{"desktop-bridge/url-not-allowed",
                         "Only http, https, mailto and tel addresses can be opened."};
    return OpenUrl{std::move(text)};
  }
  if (name == command::clipboard_write_text) {
    auto text = text_arg(args, "text", limit::clipboard_bytes);
    if (auto* error = std::get_if<BridgeError>(&text)) return *error;
    return WriteClipboard{std::move(std::get<std::string>(text))};
  }
  if (name == command::event_listen) {
    auto event = text_arg(args, "event", 64);
    if (auto* error = std::get_if<BridgeError>(&event)) return *error;
    const auto& events = host_events();
    auto& text = std::get<std::string>(event);
    // The name must match exactly, so a page cannot hold a subscription to an event outside the
    // host's list.
    if (std::find(events.begin(), events.end(), text) == events.end())
      return BridgeError{"desktop-bridge/unknown-event", "The host sends no such event."};
    return Listen{std::move(text)};
  }
  if (name == command::event_unlisten) {
    auto handle = args.find("handle");
    if (handle == args.end() || !handle->is_number_unsigned())
      return invalid("The argument \"handle\" must be a subscription handle.");
    return Unlisten{handle->get<std::uint64_t>()};
  }
  if (name == command::google_oauth_desktop) {
    auto id = text_arg(args, "clientId", limit::client_id_bytes);
    if (auto* error = std::get_if<BridgeError>(&id)) return *error;
    // An empty or malformed ID is the sign-in's own failure (not-configured).
    return GoogleSignIn{std::move(std::get<std::string>(id))};
  }
  if (name == command::google_calendar_oauth_desktop) {
    auto id = text_arg(args, "clientId", limit::client_id_bytes);
    if (auto* error = std::get_if<BridgeError>(&id)) return *error;
    return GoogleCalendarLink{std::move(std::get<std::string>(id))};
  }
  if (name == command::update_check) {
    CheckForUpdate check;
    // A missing or null timeout leaves the default that CheckForUpdate itself sets. A given one
    // must be a whole number from zero up to the limit, and the limit itself is still accepted.
    if (auto timeout = args.find("timeout"); timeout != args.end() && !timeout->is_null()) {
      if (!timeout->is_number_unsigned() ||
          timeout->get<std::uint64_t>() > limit::update_check_timeout_ms)
        return invalid("The argument \"timeout\" must be a number of milliseconds.");
      check.timeout = std::chrono::milliseconds(timeout->get<std::uint64_t>());
    }
    return check;
  }
  if (name == command::update_download_and_install) {
    // Both numbers must be valid before a command is made. With both wrong, the error is about
    // rid, since it is read first.
    auto rid = number_arg(args, "rid");
    if (auto* error = std::get_if<BridgeError>(&rid)) return *error;
    auto channel = channel_arg(args, "onEvent");
    if (auto* error = std::get_if<BridgeError>(&channel)) return *error;
    return InstallUpdate{std::get<std::uint64_t>(rid), std::get<std::uint64_t>(channel)};
  }
  if (name == command::update_release) {
    auto rid = number_arg(args, "rid");
    if (auto* error = std::get_if<BridgeError>(&rid)) return *error;
    return ReleaseUpdate{std::get<std::uint64_t>(rid)};
  }
  if (name == command::app_restart) return Restart{};
  // Reached only when a name is in the permitted list but has no branch above. It gets the same
  // answer as a name that is not permitted.
  return BridgeError{"desktop-bridge/command-not-allowed",
                     "The command \"" + name.substr(0, 64) + "\" is not allowed."};
}

}  // namespace glimmet::host::bridge
