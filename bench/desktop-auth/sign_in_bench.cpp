/*
 * Runs complete desktop sign-ins against fakes on loopback and samples how long each takes from
 * callback request to token. The rig owns the fake servers and a browser thread; sign_in drives
 * the code under test on a fresh io_context, then joins the browser before reading what that
 * thread recorded. The benchmark warms everything up first, then alternates one sign-in with one
 * plain GET so both samples come from the same conditions.
 */
#include "sign_in_bench.hpp"

#include <strings.h>

#include <atomic>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "auth/google_sign_in.hpp"
#include "core/net/asio.hpp"
#include "tests/fakes/desktop_auth_service.hpp"
#include "tests/fakes/fake_browser.hpp"
#include "tests/fakes/google_consent.hpp"
#include "tests/loopback_sign_in.hpp"
#include "timing.hpp"

namespace glimmet::bench {

namespace {

// The fake service, the tokens it issues and the sign-in under test are all given this one client
// ID.
const std::string kClientId = "1234-desk.apps.googleusercontent.com";
const fakes::GoogleUser kUser{"109876543210", "desk@example.test", true, "Desk User", ""};

std::string location_of(const std::string& response) {
  std::istringstream head(response.substr(0, response.find("\r\n\r\n")));
  for (std::string line; std::getline(head, line);) {
    // getline stops at the line feed only, so the carriage return would otherwise end up in the
    // URL.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 9 && strncasecmp(line.data(), "Location:", 9) == 0)
      return line.substr(line.find_first_not_of(' ', 9));
  }
  return {};
}

// Google, the desktop authentication service and a browser whose user
// approves at once. The browser notes when it sends the callback request.
class SignInRig {
 public:
  SignInRig() {
    google_server_.keep_requests(false);
    service_server_.keep_requests(false);
    settings_ = testing::loopback_sign_in_settings(consent_.authorization_url(), google_.jwks_url(),
                                                   service_.base_url());
    // The hook captures this, so the rig must stay at one address while its service can issue
    // tokens.
    service_.issue_tokens_with([this](const fakes::DesktopAuthAttempt& attempt) {
      const auto started = Clock::now();
      auto token = google_.id_token(kUser, kClientId, attempt.nonce);
      minting_ticks_ = (Clock::now() - started).count();
      return token;
    });
  }

  struct Times {
    Clock::duration callback_to_token;
    Clock::duration fake_minting;
  };

  // One whole sign-in; the time from the callback request to the token.
  Times sign_in() {
    net::asio::io_context io;
    std::optional<core::Result<std::string, std::string>> outcome;
    Clock::time_point token_at;
    auto task = [&]() -> net::awaitable<void> {
      auto signing =
          host::auth::sign_in_with_google(settings_, kClientId, open_browser_, diagnostics_);
      auto result = co_await std::move(signing);
      token_at = Clock::now();
      outcome.emplace(std::move(result));
    };
    net::asio::co_spawn(io, task(), net::asio::detached);
    io.run();
    // The token can arrive while the browser is still reading its result page. The join also makes
    // the browser thread's plain fields, the send time and the status, readable here without a
    // lock.
    if (browser_.joinable()) browser_.join();
    // A detached coroutine drops its exception, so one thrown inside the task shows up here as "no
    // outcome".
    if (!outcome || !outcome->ok())
      throw std::runtime_error("sign-in failed: " + (outcome ? outcome->error() : "no outcome"));
    if (callback_status_ != 200) throw std::runtime_error("the browser got no result page");
    return {token_at - callback_sent_at_, Clock::duration(minting_ticks_.load())};
  }

 private:
  // The consent page answers with its redirect; the callback request starts
  // the clock.
  void browse(const std::string& consent_url) {
    // The consent round trip ends before the clock starts, so it is not part of the sample.
    const auto consent = fakes::http_get(consent_url);
    const auto callback_url = location_of(consent.raw_response);
    callback_sent_at_ = Clock::now();
    callback_status_ = callback_url.empty() ? 0 : fakes::http_get(callback_url).status;
  }

  // Servers come before the fakes built on them and the browser after both, so destruction joins
  // the browser thread while the fakes still exist.
  fakes::FakeServer google_server_;
  fakes::FakeGoogleOAuth google_{google_server_};
  fakes::FakeGoogleConsent consent_{google_server_, google_};
  fakes::FakeServer service_server_;
  fakes::FakeDesktopAuthService service_{service_server_, google_, kClientId};
  host::auth::SignInSettings settings_;
  std::ostringstream diagnostics_;
  std::jthread browser_;  // joined before a sign-in is reported, and on the way out
  Clock::time_point callback_sent_at_;
  int callback_status_ = 0;
  std::atomic<Clock::rep> minting_ticks_{0};  // written on the service's thread
  // browse blocks on HTTP, so it gets its own thread; run inside the coroutine, it would hold up
  // the only thread driving the io_context. The URL is copied because the thread outlives the
  // parameter.
  host::auth::OpenBrowser open_browser_ = [this](const std::string& url) -> net::awaitable<bool> {
    browser_ = std::jthread([this, url] { browse(url); });
    co_return true;
  };
};

}  // namespace

SignInTimes bench_sign_in(int sign_ins) {
  SignInRig rig;
  fakes::FakeServer plain;
  plain.keep_requests(false);
  plain.route("GET", "/ping", [](const fakes::FakeRequest&) {
    return fakes::FakeResponse{200, {{"Content-Type", "text/plain"}}, "ok"};
  });
  const auto ping_url = plain.base_url() + "/ping";

  // Warm-up: first connections, the signing-key set, allocator pools.
  for (int i = 0; i < 3; ++i) {
    rig.sign_in();
    fakes::http_get(ping_url);
  }
  SignInTimes times;
  for (int i = 0; i < sign_ins; ++i) {
    const auto signed_in = rig.sign_in();
    times.callback_to_token_ms.push_back(milliseconds(signed_in.callback_to_token));
    times.fake_minting_ms.push_back(milliseconds(signed_in.fake_minting));
    const auto started = Clock::now();
    const auto ping = fakes::http_get(ping_url);
    times.plain_round_trip_ms.push_back(milliseconds(Clock::now() - started));
    // Checked after the sample is taken, so the check adds nothing to the time.
    if (ping.status != 200) throw std::runtime_error("the plain fake did not answer");
  }
  return times;
}

}  // namespace glimmet::bench
