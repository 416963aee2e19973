/*
 * Runs one browser consent from start to finish for both public calls, which differ in the purpose
 * they pass and in what they keep of the tokens. run_consent opens the listener, registers the
 * attempt with the service, sends the browser to the consent address, waits for the callback,
 * redeems the code and answers the browser last. The same redirect address and AttemptSecrets run
 * through these steps and tie them together. A failed step ends the run with its failure text, and
 * the locals then release the listener, the HTTP client and the process-wide flag.
 */
#include "auth/google_sign_in.hpp"

#include <atomic>
#include <memory>

#include "auth/attempt_secrets.hpp"
#include "auth/auth_service_client.hpp"
#include "auth/callback_listener.hpp"
#include "auth/callback_pages.hpp"
#include "auth/consent_url.hpp"
#include "auth/id_token_check.hpp"
#include "auth/sign_in_failure.hpp"

namespace glimmet::host::auth {

namespace {

namespace asio = net::asio;
using core::Failure;
using Outcome = core::Result<GrantedTokens, std::string>;

// Set while a sign-in runs anywhere in the process.
std::atomic<bool> sign_in_active{false};

// exchange returns the previous value, so of several simultaneous attempts only the one that found
// false owns the flag. A guard that lost must leave the flag alone, or it would let a third
// sign-in start beside the first.
class SignInGuard {
 public:
  SignInGuard() : owned_(!sign_in_active.exchange(true, std::memory_order_acq_rel)) {}
  ~SignInGuard() {
    if (owned_) sign_in_active.store(false, std::memory_order_release);
  }
  SignInGuard(const SignInGuard&) = delete;
  SignInGuard& operator=(const SignInGuard&) = delete;
  bool owned() const { return owned_; }

 private:
  bool owned_;
};

std::string trim(const std::string& text) {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  // With " ab " first is 1 and the last non-blank is at 2, so the length is 2 - 1 + 1 = 2.
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Steps 9 and 10: the tokens for the code, the identity token verified.
net::awaitable<Outcome> redeem_code(net::HttpClient& http, const SignInSettings& settings,
                                    const std::string& attempt_id, const std::string& code,
                                    const AttemptSecrets& secrets, const TokenExpectations& expect,
                                    const ConsentPurpose& purpose) {
  auto exchanging = exchange_code(http, settings, attempt_id, code, secrets.pkce_verifier, purpose);
  auto tokens = co_await std::move(exchanging);
  if (!tokens) co_return tokens;
  auto checking = check_id_token(http, settings, tokens->id_token, expect);
  auto checked = co_await std::move(checking);
  // Tokens whose identity token fails the check are dropped, a calendar access token with them.
  if (!checked) co_return Failure{checked.error()};
  co_return tokens;
}

// One consent in the system browser, from the guard to the result page.
net::awaitable<Outcome> run_consent(const SignInSettings& settings, const std::string& client_id,
                                    const OpenBrowser& open_browser, std::ostream& diagnostics,
                                    const ConsentPurpose& purpose) {
  SignInGuard guard;
  if (!guard.owned())
    co_return Failure{plain_failure("in-progress", "Another Google sign-in is already active.")};

  const auto trimmed_id = trim(client_id);
  // Every string ends with an empty one, so an unset ending has to be refused explicitly.
  if (settings.client_id_ending.empty() || !trimmed_id.ends_with(settings.client_id_ending))
    co_return Failure{plain_failure("not-configured",
                                    "The desktop Google OAuth client ID is missing or invalid.")};

  auto executor = co_await asio::this_coro::executor;
  auto opened_listener = CallbackListener::open(executor);
  if (!opened_listener) co_return Failure{opened_listener.error()};
  auto listener = std::move(opened_listener.value());
  // The listener is bound before the registration because its port is part of the redirect address
  // that both the service and the consent page receive.
  const auto redirect_uri = listener->redirect_uri();
  const auto secrets = AttemptSecrets::generate();

  std::unique_ptr<net::HttpClient> http;
  try {
    http = std::make_unique<net::HttpClient>();
  } catch (const std::exception&) {
    co_return Failure{plain_failure(
        "http-client", "The secure authentication connection could not be initialized.")};
  }

  auto registering = register_attempt(*http, settings, secrets, redirect_uri, purpose);
  auto attempt_id = co_await std::move(registering);
  if (!attempt_id) co_return Failure{attempt_id.error()};

  const auto consent =
      consent_url(settings.authorization_endpoint, trimmed_id, redirect_uri, secrets, purpose);
  if (!consent)
    co_return Failure{
        plain_failure("configuration", "The Google authorization endpoint is invalid.")};

  // The wait is counted from the moment the browser is asked to open.
  listener->start_deadline(settings.callback_wait);
  auto opening = open_browser(*consent);
  const bool opened = co_await std::move(opening);
  if (!opened)
    co_return Failure{
        plain_failure("browser-open-failed", "Glimmet Den could not open your default browser.")};

  // If the deadline passed while the browser was opening, the listener is already closed and this
  // returns the timeout failure.
  auto waiting = listener->wait_for_callback(secrets.state, diagnostics);
  auto callback = co_await std::move(waiting);
  if (!callback) co_return Failure{callback.error()};

  const TokenExpectations expect{trimmed_id, secrets.nonce};
  auto redeeming =
      redeem_code(*http, settings, *attempt_id, callback->code, secrets, expect, purpose);
  auto outcome = co_await std::move(redeeming);

  // The page is chosen only after the exchange and the token check, so the browser does not report
  // success for a code that was refused.
  const auto page = result_page_response(outcome.ok());
  auto answering = answer_and_close(*callback->connection, page);
  co_await std::move(answering);
  co_return outcome;
}

}  // namespace

net::awaitable<core::Result<std::string, std::string>> sign_in_with_google(
    const SignInSettings& settings, const std::string& client_id, const OpenBrowser& open_browser,
    std::ostream& diagnostics) {
  const auto purpose = ConsentPurpose::sign_in;
  auto consenting = run_consent(settings, client_id, open_browser, diagnostics, purpose);
  auto outcome = co_await std::move(consenting);
  if (!outcome) co_return Failure{outcome.error()};
  co_return std::move(outcome->id_token);
}

net::awaitable<Outcome> link_google_calendar(const SignInSettings& settings,
                                             const std::string& client_id,
                                             const OpenBrowser& open_browser,
                                             std::ostream& diagnostics) {
  const auto purpose = ConsentPurpose::calendar;
  auto consenting = run_consent(settings, client_id, open_browser, diagnostics, purpose);
  co_return co_await std::move(consenting);
}

}  // namespace glimmet::host::auth
