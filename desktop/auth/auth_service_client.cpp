/*
 * Talks to the desktop authentication service in two steps: register_attempt sends the PKCE
 * challenge and gets an attempt id, and exchange_code sends that id with the authorization code
 * and the verifier to obtain tokens. Both build a JSON record and hand it to call_service, which
 * posts it and returns either the parsed answer or a failure text. Failure texts come from
 * record_failure at the point where the problem is found; the two callers pass on a failure of
 * call_service unchanged, so it is not recorded twice.
 */
#include "auth/auth_service_client.hpp"

#include <nlohmann/json.hpp>

#include "auth/sign_in_failure.hpp"
#include "core/text.hpp"

namespace glimmet::host::auth {

namespace {

using core::Failure;
using nlohmann::json;
using nlohmann::ordered_json;

// The two service limits count code points, as sanitize_text does; the two token limits are
// compared with size() and so count bytes.
constexpr std::size_t kServiceCodeChars = 100;
constexpr std::size_t kServiceMessageChars = 300;
constexpr std::size_t kMaxIdTokenLength = 16'384;
constexpr std::size_t kMaxAccessTokenLength = 4'096;

const std::string kInvalidResponse =
    "The desktop authentication service returned an invalid response.";

// The code and message to report when the service refuses without a usable error of its own.
struct FailurePair {
  std::string code;
  std::string message;
};

std::string code_for(std::string_view reason) {
  return std::string(kCodePrefix) + std::string(reason);
}

// The service's own error, when its envelope is usable.
std::optional<std::string> envelope_failure(const std::string& body) {
  // With exceptions off, malformed JSON gives a discarded value for which is_object() is false, so
  // it leaves by the same path as JSON of the wrong shape.
  auto parsed = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object() || !parsed.contains("error") || !parsed["error"].is_object())
    return std::nullopt;
  const auto& error = parsed["error"];
  if (!error.contains("code") || !error["code"].is_string() || !error.contains("message") ||
      !error["message"].is_string())
    return std::nullopt;
  auto code = core::sanitize_text(error["code"].get<std::string>(), kServiceCodeChars);
  auto message = core::sanitize_text(error["message"].get<std::string>(), kServiceMessageChars);
  // Both tests look at the cleaned text. A message of nothing but blanks and control characters is
  // empty by now and, like a code without the prefix, makes call_service fall back to on_refusal.
  if (!code.starts_with(kCodePrefix) || message.empty()) return std::nullopt;
  return record_failure(code, message);
}

// Coroutines here take their arguments by reference to the caller's named
// locals and every awaitable is built in a statement of its own: GCC 12 may
// copy temporaries and by-value parameters of a coroutine bit by bit.

// Posts `body` and reads the answer: the success record, holding the text
// field `field`, or the failure text.
net::awaitable<core::Result<json, std::string>> call_service(
    net::HttpClient& client, const SignInSettings& settings, const std::string& path,
    const std::string& body, const FailurePair& on_refusal, const std::string& field) {
  net::HttpRequest request;
  request.method = "POST";
  request.url = settings.service_url + path;
  request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
  request.body = body;
  request.timeout = settings.request_timeout;
  auto sending = client.send(std::move(request));
  auto answer = co_await std::move(sending);
  if (!answer)
    co_return Failure{record_failure(code_for("backend-unavailable"),
                                     "The desktop authentication service could not be reached.")};
  if (!answer->success()) {
    if (auto failure = envelope_failure(answer->body)) co_return Failure{std::move(*failure)};
    co_return Failure{record_failure(on_refusal.code, on_refusal.message)};
  }
  auto parsed = json::parse(answer->body, nullptr, /*allow_exceptions=*/false);
  // is_object() must come first, because [] on a parsed array or number with a text key would
  // throw. Callers rely on the field being a string, but an empty one passes, so checking its
  // content is left to them.
  if (!parsed.is_object() || !parsed.contains(field) || !parsed[field].is_string())
    co_return Failure{record_failure(code_for("backend-invalid-response"), kInvalidResponse)};
  co_return parsed;
}

}  // namespace

bool is_valid_attempt_id(const std::string& id) {
  // Both bounds are inclusive: 32 and 128 characters pass, 31 and 129 do not. The characters
  // allowed below are the Base64url alphabet without "=" padding.
  if (id.size() < 32 || id.size() > 128) return false;
  for (unsigned char c : id) {
    bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '_';
    if (!allowed) return false;
  }
  return true;
}

net::awaitable<core::Result<std::string, std::string>> register_attempt(
    net::HttpClient& client, const SignInSettings& settings, const AttemptSecrets& secrets,
    const std::string& redirect_uri, ConsentPurpose purpose) {
  ordered_json record;
  // Only the challenge goes out now. The verifier is held back until exchange_code, which is what
  // lets PKCE tie the two requests together.
  record["pkceChallenge"] = secrets.pkce_challenge;
  record["nonce"] = secrets.nonce;
  record["redirectUri"] = redirect_uri;
  // For another purpose the key is left out altogether, not sent with a default value.
  if (purpose == ConsentPurpose::calendar) record["purpose"] = "calendar";
  std::string path = "/createDesktopGoogleAuthAttempt";
  std::string body = record.dump();
  FailurePair on_refusal{code_for("backend-unavailable"),
                         "The desktop authentication service could not create a sign-in attempt."};
  std::string field = "attemptId";
  auto calling = call_service(client, settings, path, body, on_refusal, field);
  auto answer = co_await std::move(calling);
  if (!answer) co_return Failure{answer.error()};
  auto attempt = (*answer)[field].get<std::string>();
  // call_service has checked only that the field is a string; its length and alphabet are checked
  // here, before the id is handed out for use in exchange_code.
  if (!is_valid_attempt_id(attempt))
    co_return Failure{
        record_failure(code_for("backend-invalid-response"),
                       "The desktop authentication service returned an invalid attempt.")};
  co_return attempt;
}

net::awaitable<core::Result<GrantedTokens, std::string>> exchange_code(
    net::HttpClient& client, const SignInSettings& settings, const std::string& attempt_id,
    const std::string& authorization_code, const std::string& pkce_verifier,
    ConsentPurpose purpose) {
  ordered_json record;
  record["attemptId"] = attempt_id;
  record["authorizationCode"] = authorization_code;
  record["pkceVerifier"] = pkce_verifier;
  std::string path = "/exchangeDesktopGoogleAuthCode";
  std::string body = record.dump();
  FailurePair on_refusal{code_for("backend-failed"),
                         "The desktop authentication service could not complete sign-in."};
  std::string field = "idToken";
  auto calling = call_service(client, settings, path, body, on_refusal, field);
  auto answer = co_await std::move(calling);
  if (!answer) co_return Failure{answer.error()};
  // The access token starts empty and stays so unless the purpose is calendar, even if the answer
  // carries one.
  GrantedTokens tokens{(*answer)[field].get<std::string>(), {}};
  // A token of exactly 16,384 bytes still passes.
  if (tokens.id_token.empty() || tokens.id_token.size() > kMaxIdTokenLength)
    co_return Failure{record_failure(
        code_for("backend-invalid-response"),
        "The desktop authentication service returned invalid identity information.")};
  if (purpose == ConsentPurpose::calendar) {
    // call_service vouches only for idToken, so this key may be missing or hold another type.
    // Either case leaves access_token empty, which the length test below turns into a failure:
    // calendar consent without an access token fails the whole exchange, although the identity
    // token was good.
    const auto access = answer->find("accessToken");
    if (access != answer->end() && access->is_string()) tokens.access_token = *access;
    if (tokens.access_token.empty() || tokens.access_token.size() > kMaxAccessTokenLength)
      co_return Failure{
          record_failure(code_for("backend-invalid-response"),
                         "The desktop authentication service returned no calendar access.")};
  }
  co_return tokens;
}

}  // namespace glimmet::host::auth
