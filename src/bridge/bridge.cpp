/*
 * Answers script messages from the page, each under its own call id. A message passes the origin
 * check on the caller's thread, is parsed on a worker and dispatched by command type; opening an
 * address or writing the clipboard hops back through platform_.post and answers from there. The
 * subscription table is shared between workers and guarded by mutex_, while emit goes straight to
 * the window without consulting it.
 */
#include "bridge/bridge.hpp"

#include <openssl/rand.h>

#include <stdexcept>

#include "bridge/scripts.hpp"
#include "core/base64.hpp"

namespace glimmet::host::bridge {

namespace {

using nlohmann::json;

// Same origin: the page address is the origin itself or continues with "/".
bool from_origin(std::string_view uri, std::string_view origin) {
  return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

}  // namespace

std::string make_bridge_token() {
  std::string bytes(32, '\0');
  // RAND_bytes returns 1 on success only; going on after a failure could yield a predictable
  // token.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) !=
      1)
    throw std::runtime_error("no random source for the bridge secret");
  return core::base64url_encode(bytes);
}

Bridge::Bridge(platform::Platform& platform, BridgeSettings settings, unsigned threads)
    : platform_(platform), settings_(std::move(settings)), workers_(threads) {}

void Bridge::on_message(platform::CallId id, std::string_view page_uri, std::string message) {
  if (!from_origin(page_uri, settings_.asset_origin)) {
    answer_error(id, {"desktop-bridge/forbidden", "This page may not use the desktop bridge."});
    return;
  }
  // The message is moved into the task because it outlives this call; page_uri is only a view and
  // must not be captured.
  workers_.submit([this, id, message = std::move(message)] {
    auto parsed = parse_message(message, settings_.token, settings_.permitted_commands);
    if (auto* error = std::get_if<BridgeError>(&parsed))
      answer_error(id, *error);
    else
      execute(id, std::move(std::get<Command>(parsed)));
  });
}

// The command is taken by value so that the visitor can move the address or text out of it into
// the posted task.
void Bridge::execute(platform::CallId id, Command command) {
  std::visit(
      [&](auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, AppVersion>) {
          answer_value(id, settings_.version);
        } else if constexpr (std::is_same_v<T, Listen>) {
          std::uint64_t handle;
          {
            std::lock_guard lock(mutex_);
            // Handles count up from 1 and are not reused: after 1 and 2, removing 1 still makes
            // the next one 3, so a late unlisten cannot hit someone else's subscription.
            handle = next_handle_++;
            subscriptions_.emplace(handle, c.event);
          }
          answer_value(id, handle);
        } else if constexpr (std::is_same_v<T, Unlisten>) {
          std::size_t removed;
          {
            std::lock_guard lock(mutex_);
            // erase reports 0 for an unknown handle, so a second unlisten of the same handle gets
            // the error. The lock is released before answering.
            removed = subscriptions_.erase(c.handle);
          }
          if (removed)
            answer_value(id, nullptr);
          else
            answer_error(id, {"desktop-bridge/invalid-argument", "No such subscription."});
        } else if constexpr (std::is_same_v<T, OpenUrl>) {
          // The system's opener and the clipboard belong to the main thread.
          platform_.post([this, id, url = std::move(c.url)] {
            if (platform_.open_url(url))
              answer_value(id, nullptr);
            else
              answer_error(id, {"desktop-bridge/open-failed",
                                "The address could not be opened with the default application."});
          });
        } else if constexpr (std::is_same_v<T, WriteClipboard>) {
          platform_.post([this, id, text = std::move(c.text)] {
            if (platform_.write_clipboard_text(text))
              answer_value(id, nullptr);
            else
              answer_error(id, {"desktop-bridge/clipboard-failed",
                                "The text could not be written to the clipboard."});
          });
        } else if constexpr (std::is_same_v<T, GoogleSignIn>) {
          answer_error(id, {"desktop-google-auth/unavailable",
                            "Desktop Google sign-in is not available in this build."});
        }
      },
      command);
}

bool Bridge::emit(std::string_view event) {
  return platform_.evaluate(settings_.window_label, event_delivery_script(event, "null"));
}

std::size_t Bridge::subscriptions() const {
  std::lock_guard lock(mutex_);
  return subscriptions_.size();
}

void Bridge::answer_value(platform::CallId id, const json& value) {
  platform_.answer(id, json{{"ok", true}, {"value", value}}.dump());
}

void Bridge::answer_error(platform::CallId id, const BridgeError& error) {
  json body{{"ok", false}, {"error", {{"code", error.code}, {"message", error.message}}}};
  // The replace handler turns invalid UTF-8 in an error text into a replacement character; the
  // default handler would throw and leave the call unanswered.
  platform_.answer(id, body.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace glimmet::host::bridge
