/*
 * Carries page requests to the host and their answers back. A message is checked for its origin on
 * the main thread, parsed and dispatched on a worker, and then either answered there, posted to
 * the main thread for platform work, or spawned on the async runtime when it waits on the network
 * or the user. The call id travels through each of these hops, so the answer can be matched to its
 * request. Workers share the subscription table under a mutex, while the settings are constant
 * after construction and are read without a lock.
 */
#include "bridge/bridge.hpp"

#include <openssl/rand.h>

#include <iostream>
#include <stdexcept>

#include "auth/sign_in_failure.hpp"
#include "bridge/scripts.hpp"
#include "core/base64.hpp"
#include "updates/installer.hpp"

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
  // RAND_bytes reports success only with 1. Any other result throws, so the zero-filled buffer can
  // never become the secret.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) !=
      1)
    throw std::runtime_error("no random source for the bridge secret");
  return core::base64url_encode(bytes);
}

// Members are initialised in the order they are declared, not in the order listed here. settings_
// has to stay declared before update_service_, which is built from it; the settings parameter has
// been moved from by then.
Bridge::Bridge(platform::Platform& platform, BridgeSettings settings, unsigned threads)
    : platform_(platform),
      settings_(std::move(settings)),
      update_service_(settings_.updates),
      open_browser_([this](const std::string& url) { return open_in_browser(url); }),
      runtime_(2),
      workers_(threads) {}

// page_uri is only a view and is used before this returns, whereas the message is moved into the
// task because the worker reads it later. A page from another origin is refused before its message
// is queued or parsed.
void Bridge::on_message(platform::CallId id, std::string_view page_uri, std::string message) {
  if (!from_origin(page_uri, settings_.asset_origin)) {
    answer_error(id, {"desktop-bridge/forbidden", "This page may not use the desktop bridge."});
    return;
  }
  workers_.submit([this, id, message = std::move(message)] {
    auto parsed = parse_message(message, settings_.token, settings_.permitted_commands);
    if (auto* error = std::get_if<BridgeError>(&parsed))
      answer_error(id, *error);
    else
      execute(id, std::move(std::get<Command>(parsed)));
  });
}

// The command is held by value and visited through a non-const reference, so a branch may move its
// strings into a later task. Branches that post or spawn return before the work is done, and the
// answer then comes from their callback.
void Bridge::execute(platform::CallId id, Command command) {
  std::visit(
      [&](auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, AppVersion>) {
          answer_value(id, settings_.version);
        } else if constexpr (std::is_same_v<T, Listen>) {
          std::uint64_t handle;
          {
            // Several workers can be here at once, so taking the number and storing the entry form
            // one step. The lock is dropped before answering. Numbers start at 1 and only count
            // up, so a removed handle is not given to a later subscription.
            std::lock_guard lock(mutex_);
            handle = next_handle_++;
            subscriptions_.emplace(handle, c.event);
          }
          answer_value(id, handle);
        } else if constexpr (std::is_same_v<T, Unlisten>) {
          std::size_t removed;
          {
            std::lock_guard lock(mutex_);
            // erase returns 1 or 0, so a second unlisten with the same handle gets the error
            // answer.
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
          sign_in(id, std::move(c.client_id));
        } else if constexpr (std::is_same_v<T, GoogleCalendarLink>) {
          link_calendar(id, std::move(c.client_id));
        } else if constexpr (std::is_same_v<T, CheckForUpdate>) {
          check_for_update(id, c.timeout);
        } else if constexpr (std::is_same_v<T, InstallUpdate>) {
          install_update(id, c);
        } else if constexpr (std::is_same_v<T, ReleaseUpdate>) {
          update_service_.release(c.rid);
          answer_value(id, nullptr);
        } else if constexpr (std::is_same_v<T, Restart>) {
          restart(id);
        }
      },
      command);
}

// The first lambda starts the sign-in on the runtime; the second receives its end. An exception or
// a missing outcome is tested first, because the outcome may be read only when present. The fixed
// text used there has no colon, so its record gets the code "desktop-google-auth/failed". A
// failure returned by the sign-in keeps the code its own text carries.
void Bridge::sign_in(platform::CallId id, std::string client_id) {
  using Outcome = core::Result<std::string, std::string>;
  runtime_.spawn<Outcome>(
      [this, client_id = std::move(client_id)] {
        return auth::sign_in_with_google(settings_.sign_in, client_id, open_browser_, std::cerr);
      },
      [this, id](std::exception_ptr error, std::optional<Outcome> outcome) {
        if (error || !outcome)
          answer_error_record(
              id,
              auth::desktop_auth_error_from_text("Google sign-in failed unexpectedly.").to_json());
        else if (*outcome)
          answer_value(id, {{"idToken", outcome->value()}});
        else
          answer_error_record(id, auth::desktop_auth_error_from_text(outcome->error()).to_json());
      });
}

// Ends in the same three ways as sign_in, but a success hands the page two tokens, the access
// token and the ID token.
void Bridge::link_calendar(platform::CallId id, std::string client_id) {
  using Outcome = core::Result<auth::GrantedTokens, std::string>;
  runtime_.spawn<Outcome>(
      [this, client_id = std::move(client_id)] {
        return auth::link_google_calendar(settings_.sign_in, client_id, open_browser_, std::cerr);
      },
      [this, id](std::exception_ptr error, std::optional<Outcome> outcome) {
        if (error || !outcome)
          answer_error_record(
              id, auth::desktop_auth_error_from_text("The calendar link failed unexpectedly.")
                      .to_json());
        else if (*outcome)
          answer_value(
              id, {{"accessToken", (*outcome)->access_token}, {"idToken", (*outcome)->id_token}});
        else
          answer_error_record(id, auth::desktop_auth_error_from_text(outcome->error()).to_json());
      });
}

net::awaitable<bool> Bridge::open_in_browser(const std::string& url) {
  // The system's opener belongs to the main thread; the sign-in resumes on
  // its own executor with the answer.
  return net::asio::async_initiate<const net::asio::use_awaitable_t<>&, void(bool)>(
      [this, &url](auto handler) {
        // The completion handler can only be moved, so it is kept behind a shared pointer, which
        // lets the lambdas that carry it be copied. The address is copied as well, so the posted
        // task does not depend on the caller's reference.
        auto waiting = std::make_shared<decltype(handler)>(std::move(handler));
        platform_.post([this, address = url, waiting] {
          bool opened = platform_.open_url(address);
          // Calling the handler right here would resume the coroutine on the main thread. Posting
          // to the handler's associated executor brings it back to its own.
          auto executor = net::asio::get_associated_executor(*waiting);
          net::asio::post(executor, [waiting, opened] { std::move (*waiting)(opened); });
        });
      },
      net::asio::use_awaitable);
}

void Bridge::check_for_update(platform::CallId id, std::chrono::milliseconds timeout) {
  using Outcome = core::Result<nlohmann::json, std::string>;
  runtime_.spawn<Outcome>([this, timeout] { return update_service_.check(timeout); },
                          [this, id](std::exception_ptr error, std::optional<Outcome> outcome) {
                            if (error || !outcome)
                              answer_error(id, {"desktop-update/check-failed",
                                                "The update check failed unexpectedly."});
                            else if (*outcome)
                              answer_value(id, outcome->value());
                            else
                              answer_error(id, {"desktop-update/check-failed", outcome->error()});
                          });
}

void Bridge::install_update(platform::CallId id, InstallUpdate command) {
  using Outcome = core::Result<updates::ReadyInstaller, std::string>;
  // The download callbacks run after this method has returned, so they capture the channel number
  // by value and not the local command.
  auto channel = command.channel;
  updates::DownloadEvents events{
      .started =
          [this, channel](std::optional<std::uint64_t> length) {
            // An unknown length is sent as null, so the page finds the contentLength key in either
            // case.
            send_to_channel(channel,
                            {{"event", "Started"},
                             {"data", {{"contentLength", length ? json(*length) : json()}}}});
          },
      .progress =
          [this, channel](std::size_t piece) {
            send_to_channel(channel, {{"event", "Progress"}, {"data", {{"chunkLength", piece}}}});
          },
      .finished =
          [this, channel] {
            send_to_channel(channel, {{"event", "Finished"}});
          },
  };
  runtime_.spawn<Outcome>(
      [this, rid = command.rid, events = std::move(events)] {
        return update_service_.download(rid, events);
      },
      [this, id](std::exception_ptr error, std::optional<Outcome> outcome) {
        // Three failures meet here: an exception, no outcome, and an outcome that holds an error.
        // Only the last has a text of its own; the other two get the general message.
        if (error || !outcome || !*outcome) {
          answer_error(
              id, {"desktop-update/install-failed",
                   outcome && !*outcome ? outcome->error() : "The update failed unexpectedly."});
          return;
        }
        auto installer = updates::installer_command((*outcome)->kind, (*outcome)->path);
        // Started from the main thread, after every progress message; once it
        // runs, the program ends at once so the installer can replace it, and
        // the command is never answered.
        platform_.post([this, id, installer = std::move(installer)] {
          auto started = platform_.start_program(installer.program, installer.arguments);
          if (started)
            platform_.exit(0);
          else
            answer_error(id, {"desktop-update/install-failed",
                              "The installer could not be started: " + started.error()});
        });
      });
}

void Bridge::restart(platform::CallId id) {
  // Only a failed start is answered. After a successful one the program exits, and the page's call
  // stays open until then.
  platform_.post([this, id] {
    auto started = platform_.start_program(platform_.executable_path(), {});
    if (started)
      platform_.exit(0);
    else
      answer_error(id, {"desktop-bridge/restart-failed",
                        "The program could not be started again: " + started.error()});
  });
}

void Bridge::send_to_channel(std::uint64_t channel, const json& message) {
  // The script is built on the calling thread and owned by the posted task, so the message need
  // not outlive this call. Progress messages and the installer start go through the same post
  // queue, on which their order rests.
  platform_.post([this, script = channel_delivery_script(channel, message.dump())] {
    platform_.evaluate(settings_.window_label, script);
  });
}

// Subscriptions are not consulted: the script is evaluated in the window whether or not anyone
// listens for the event. Nothing is posted here, which is why the caller must already be on the
// main thread.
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

void Bridge::answer_error_record(platform::CallId id, const json& record) {
  json body{{"ok", false}, {"error", record}};
  // Failure texts may hold bytes from outside that are not valid UTF-8. The replace handler puts
  // the replacement character in their place, where the default would throw and leave the call
  // unanswered.
  platform_.answer(id, body.dump(-1, ' ', false, json::error_handler_t::replace));
}

void Bridge::answer_error(platform::CallId id, const BridgeError& error) {
  json body{{"ok", false}, {"error", {{"code", error.code}, {"message", error.message}}}};
  platform_.answer(id, body.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace glimmet::host::bridge
