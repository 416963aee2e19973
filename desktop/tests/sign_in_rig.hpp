#pragma once
// Google (consent page, token endpoint, signing keys), the desktop
// authentication service and the user's browser as loopback fakes, wired to
// one desktop sign-in.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "auth/google_sign_in.hpp"
#include "auth/sign_in_failure.hpp"
#include "loopback_sign_in.hpp"
#include "tests/fakes/desktop_auth_service.hpp"
#include "tests/fakes/fake_browser.hpp"
#include "tests/fakes/google_consent.hpp"

namespace glimmet::testing {

// The ending matches client_id_ending in the rig's settings, and the authentication service fake
// is built with the same id.
inline const std::string kDesktopClientId = "1234-desk.apps.googleusercontent.com";

using SignInOutcome = core::Result<std::string, std::string>;

class SignInRig {
 public:
  SignInRig()
      : settings(loopback_sign_in_settings(consent.authorization_url(), google.jwks_url(),
                                           service.base_url())) {}

  // Runs one sign-in to its end on a loop of its own.
  SignInOutcome run(const std::string& client_id = kDesktopClientId) {
    net::asio::io_context io;
    std::optional<SignInOutcome> outcome;
    // The coroutine works through references to this function's locals, so the lambda and the
    // locals must live until io.run() returns.
    auto task = [&]() -> net::awaitable<void> {
      auto signing =
          host::auth::sign_in_with_google(settings, client_id, open_browser, diagnostics);
      outcome.emplace(co_await std::move(signing));
    };
    net::asio::co_spawn(io, task(), net::asio::detached);
    // Returns once the loop has no work left, by which time the coroutine has stored the outcome.
    io.run();
    // The sign-in can finish before the browser has read its last page. Waiting here makes
    // callback_visits complete.
    browser.wait_until_idle();
    return std::move(*outcome);
  }

  // What the browser got from the loopback listener, in order.
  std::vector<fakes::BrowserVisit> callback_visits() const {
    std::vector<fakes::BrowserVisit> visits;
    // Consent page visits go to the fake Google server and are left out; what remains went to the
    // callback listener.
    for (auto& visit : browser.visits())
      if (!visit.url.starts_with(google_server.base_url())) visits.push_back(visit);
    return visits;
  }

  // For failed outcomes only, since it reads the error: it gives the record the UI would receive.
  static nlohmann::json record(const SignInOutcome& outcome) {
    return host::auth::desktop_auth_error_from_text(outcome.error()).to_json();
  }

  // Declaration order matters here: each server comes before the fakes that are built on it, and
  // so is also destroyed after them.
  fakes::FakeServer google_server;
  fakes::FakeGoogleOAuth google{google_server};
  fakes::FakeGoogleConsent consent{google_server, google};
  fakes::FakeServer service_server;
  fakes::FakeDesktopAuthService service{service_server, google, kDesktopClientId};
  fakes::FakeBrowser browser;
  std::ostringstream diagnostics;
  host::auth::SignInSettings settings;
  // Captures this, so the function may be called only while the rig is alive.
  host::auth::OpenBrowser open_browser = [this](const std::string& url) -> net::awaitable<bool> {
    co_return browser.open(url);
  };
};

}  // namespace glimmet::testing
