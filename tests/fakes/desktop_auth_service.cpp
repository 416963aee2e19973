/*
 * Plays both halves of a desktop sign-in: the first call stores an attempt under a new id, and the
 * second takes it out again, checks the verifier against the stored challenge and answers tokens.
 * Requests arrive on the server's thread while tests change settings from theirs, so one mutex
 * covers the attempts, the scripted answers and the user. It is held for the whole of each call. A
 * scripted answer takes the place of the normal outcome until it is cleared.
 */
#include "tests/fakes/desktop_auth_service.hpp"

#include "core/base64.hpp"
#include "core/sha256.hpp"

namespace glimmet::fakes {

namespace {

// The body's text fields: every one of `names`, and of `optional` those given.
std::optional<std::map<std::string, std::string>> text_fields(
    const std::string& body, std::initializer_list<const char*> names,
    std::initializer_list<const char*> optional = {}) {
  auto parsed = nlohmann::json::parse(body, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  std::map<std::string, std::string> fields;
  for (const char* name : names) {
    if (!parsed.contains(name) || !parsed[name].is_string()) return std::nullopt;
    fields[name] = parsed[name];
  }
  for (const char* name : optional) {
    if (!parsed.contains(name)) continue;
    if (!parsed[name].is_string()) return std::nullopt;
    fields[name] = parsed[name];
  }
  // Every accepted field was copied once, so a size difference means extra keys: three known
  // fields plus "x" gives 3 against 4 and is refused.
  if (fields.size() != parsed.size()) return std::nullopt;  // an unknown field
  return fields;
}

constexpr const char* kCalendarScope =
    "openid email profile https://www.googleapis.com/auth/calendar.events";

// Encodes the raw digest bytes, not their hex form. 32 bytes come to 43 characters of unpadded
// base64url, the length `create` demands of a challenge.
std::string s256(const std::string& verifier) {
  auto digest = core::sha256(verifier);
  return core::base64url_encode(
      std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

}  // namespace

FakeResponse desktop_auth_error(int status, const std::string& code, const std::string& message) {
  return FakeResponse::json(
      status, nlohmann::json{{"error", {{"code", code}, {"message", message}}}}.dump());
}

// The handlers capture `this`, so the object must stay alive for as long as the server can
// dispatch to it.
FakeDesktopAuthService::FakeDesktopAuthService(FakeServer& server, FakeGoogleOAuth& google,
                                               std::string client_id)
    : server_(server), google_(google), client_id_(std::move(client_id)) {
  server_.route("POST", std::string(kBasePath) + "/createDesktopGoogleAuthAttempt",
                [this](const FakeRequest& request) { return create(request); });
  server_.route("POST", std::string(kBasePath) + "/exchangeDesktopGoogleAuthCode",
                [this](const FakeRequest& request) { return exchange(request); });
}

std::string FakeDesktopAuthService::base_url() const {
  return server_.base_url() + std::string(kBasePath);
}

// The answer is kept, not used up: it serves every later call until nullopt brings the normal
// behaviour back.
void FakeDesktopAuthService::answer_create_with(std::optional<FakeResponse> response) {
  std::lock_guard lock(mutex_);
  create_answer_ = std::move(response);
}

void FakeDesktopAuthService::answer_exchange_with(std::optional<FakeResponse> response) {
  std::lock_guard lock(mutex_);
  exchange_answer_ = std::move(response);
}

// `mint` runs with the mutex held, so it must not call back into this object or it would deadlock.
// An empty function restores the tokens from `google_`.
void FakeDesktopAuthService::issue_tokens_with(
    std::function<std::string(const DesktopAuthAttempt&)> mint) {
  std::lock_guard lock(mutex_);
  mint_ = std::move(mint);
}

std::map<std::string, std::string> FakeDesktopAuthService::last_exchange() const {
  std::lock_guard lock(mutex_);
  return last_exchange_;
}

void FakeDesktopAuthService::sign_in_as(GoogleUser user) {
  std::lock_guard lock(mutex_);
  user_ = std::move(user);
}

FakeResponse FakeDesktopAuthService::create(const FakeRequest& request) {
  std::lock_guard lock(mutex_);
  // Comes before any check, so even a malformed request gets the scripted answer, and no attempt
  // is stored.
  if (create_answer_) return *create_answer_;
  if (request.header("Content-Type") != "application/json")
    return desktop_auth_error(400, "desktop-google-auth/invalid-request", "JSON is required.");
  auto fields = text_fields(request.body, {"pkceChallenge", "nonce", "redirectUri"}, {"purpose"});
  const auto purpose = fields && fields->contains("purpose") ? (*fields)["purpose"] : "sign-in";
  // `!fields` is tested first, which keeps the later dereferences off an empty optional.
  if (!fields || (*fields)["pkceChallenge"].size() != 43 ||
      !(*fields)["redirectUri"].starts_with("http://127.0.0.1:") ||
      (purpose != "sign-in" && purpose != "calendar"))
    return desktop_auth_error(400, "desktop-google-auth/invalid-request",
                              "The sign-in attempt is malformed.");
  // The counter keeps ids distinct: the first is "attempt_1" followed by 32 times "A".
  auto id = "attempt_" + std::to_string(++issued_) + std::string(32, 'A');
  attempts_[id] = {(*fields)["pkceChallenge"], (*fields)["nonce"], (*fields)["redirectUri"],
                   purpose};
  return FakeResponse::json(200, nlohmann::json{{"attemptId", id}}.dump());
}

FakeResponse FakeDesktopAuthService::exchange(const FakeRequest& request) {
  std::lock_guard lock(mutex_);
  auto fields = text_fields(request.body, {"attemptId", "authorizationCode", "pkceVerifier"});
  // Recorded before the scripted answer is considered, so tests can inspect an exchange they chose
  // to fail. A malformed request leaves the previous record in place.
  if (fields) last_exchange_ = *fields;
  if (exchange_answer_) return *exchange_answer_;
  if (!fields)
    return desktop_auth_error(400, "desktop-google-auth/invalid-request",
                              "The exchange request is malformed.");
  auto attempt = attempts_.find((*fields)["attemptId"]);
  if (attempt == attempts_.end())
    return desktop_auth_error(400, "desktop-google-auth/attempt-expired",
                              "This sign-in attempt has expired or was already used.");
  // Copied because erase destroys the stored attempt. Erasing before the verifier check means a
  // wrong verifier also uses the attempt up: a second try with the right one gets attempt-expired.
  auto found = attempt->second;
  attempts_.erase(attempt);  // single use
  if (s256((*fields)["pkceVerifier"]) != found.pkce_challenge)
    return desktop_auth_error(400, "desktop-google-auth/invalid-verifier",
                              "The sign-in attempt could not be verified.");
  // `mint_` replaces the identity token alone; a calendar attempt still gets its access token from
  // `google_`.
  auto token = mint_ ? mint_(found) : google_.id_token(user_, client_id_, found.nonce);
  nlohmann::json answer{{"idToken", token}};
  if (found.purpose == "calendar")
    answer["accessToken"] = google_.issue_access_token(user_, kCalendarScope);
  return FakeResponse::json(200, answer.dump());
}

}  // namespace glimmet::fakes
