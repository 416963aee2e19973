// The desktop authentication service: the desktop host registers a sign-in
// attempt (its PKCE challenge, nonce and loopback redirect address), then
// hands over Google's authorization code with the PKCE verifier; this service
// exchanges the code at Google's token endpoint with the client secret the
// host does not hold and answers Google's identity token. An attempt made to
// link a calendar ("purpose": "calendar") also answers the access token
// Google granted for the calendar. Failures answer
// {"error":{"code":"desktop-google-auth/...","message":...}}.
#include <openssl/rand.h>

#include <regex>

#include "cloud/auth/tokens.hpp"
#include "cloud/cloud_service.hpp"
#include "cloud/request_fields.hpp"
#include "core/base64.hpp"
#include "core/net/url.hpp"
#include "core/sha256.hpp"
#include "core/text.hpp"

namespace glimmet::cloud {
namespace {

// An attempt created at 1000 is stored with expires_at 1600. The exchange still accepts it at 1600
// and refuses it from 1601 on.
constexpr std::int64_t kAttemptLifetimeSeconds = 600;
constexpr std::string_view kCalendarScope = "https://www.googleapis.com/auth/calendar.events";
constexpr std::size_t kMaxAccessTokenLength = 4096;

CloudError desktop_error(int status, const std::string& reason, const std::string& message) {
  return {status, "desktop-google-auth/" + reason, message};
}

// Both bounds are inclusive. The characters are read as unsigned char because std::isalnum is
// undefined for negative values.
bool is_base64url(std::string_view text, std::size_t min, std::size_t max) {
  if (text.size() < min || text.size() > max) return false;
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '-' && c != '_') return false;
  return true;
}

// RFC 7636's verifier alphabet: unreserved characters, 43 to 128 of them.
bool is_pkce_verifier(std::string_view text) {
  if (text.size() < 43 || text.size() > 128) return false;
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '-' && c != '.' && c != '_' && c != '~') return false;
  return true;
}

bool is_loopback_redirect(const std::string& uri) {
  // The whole string must match, so a path or even a trailing slash is refused. The pattern allows
  // five digits, which lets 70000 through to the numeric test that rejects it; the digit limit
  // also keeps std::stol from overflowing.
  static const std::regex pattern("http://127\\.0\\.0\\.1:([1-9][0-9]{0,4})");
  std::smatch match;
  return std::regex_match(uri, match, pattern) && std::stol(match[1]) <= 65535;
}

std::string random_id() {
  unsigned char bytes[32];
  // RAND_bytes reports success with 1 only. On failure the buffer can't be used as an id, so the
  // request fails instead.
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
  return core::base64url_encode(std::string_view(reinterpret_cast<char*>(bytes), sizeof bytes));
}

// Derives the challenge from the verifier as the host did when it registered. The 32 bytes of the
// digest become 43 base64url characters without padding, which is why the create route demands a
// challenge of exactly 43.
std::string s256(std::string_view verifier) {
  const auto digest = core::sha256(verifier);
  return core::base64url_encode(
      std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// What the exchange needs from a taken row. The expiry isn't included because it's checked before
// an Attempt is built.
struct Attempt {
  std::string challenge;
  std::string nonce;
  std::string redirect_uri;
  std::string purpose;
};

// Whether Google's space-separated `scope` answer holds `wanted`.
bool granted(const nlohmann::json& answer, std::string_view wanted) {
  if (!answer.contains("scope") || !answer["scope"].is_string()) return false;
  const auto& scopes = answer["scope"].get_ref<const std::string&>();
  std::size_t at = 0;
  // Compares whole entries, so a longer scope that merely begins with the wanted one doesn't
  // count. For "a bc" and "bc", the first pass compares "a" and moves to position 2; the second
  // finds no further space, ends at 4 and matches. Without a match, the position passes the size
  // and the loop ends.
  while (at <= scopes.size()) {
    const auto end = std::min(scopes.find(' ', at), scopes.size());
    if (std::string_view(scopes).substr(at, end - at) == wanted) return true;
    at = end + 1;
  }
  return false;
}

// Both routes call this after validating the fields and before touching the table, so a server
// without the settings neither stores nor uses up an attempt.
void require_configured(const CloudConfig& config) {
  if (config.google.desktop_client_id.empty() || config.google.desktop_client_secret.empty())
    throw desktop_error(503, "not-configured",
                        "Desktop Google sign-in is not configured on this server.");
}

}  // namespace

// The handlers keep a reference to the context, which must outlive the routes. The two routes work
// as a pair: the first stores an attempt and returns its id, the second takes that attempt once
// and trades the code for tokens.
void add_desktop_auth_routes(Routes& routes, CloudContext& context) {
  auto& c = context;

  routes.add("POST", "/v1/desktopAuth/createDesktopGoogleAuthAttempt",
             [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
               RequestFields f(r.body, {"pkceChallenge", "nonce", "redirectUri", "purpose"},
                               "desktop-google-auth/invalid-request");
               const auto challenge = f.text("pkceChallenge");
               const auto nonce = f.text("nonce");
               const auto redirect = f.text("redirectUri");
               const auto purpose = f.optional_text("purpose").value_or("sign-in");
               if (purpose != "sign-in" && purpose != "calendar")
                 f.fail("The purpose must be \"sign-in\" or \"calendar\".");
               if (!is_base64url(challenge, 43, 43))
                 f.fail("The PKCE challenge must be an S256 challenge.");
               if (!is_base64url(nonce, 16, 256)) f.fail("The nonce is malformed.");
               // Only the host's loopback listener may receive the code.
               if (!is_loopback_redirect(redirect))
                 f.fail("The redirect address must be http://127.0.0.1:<port>.");
               require_configured(c.config);
               // The host gets the plain id, while the table holds only its SHA-256. The exchange
               // route hashes the id it receives in the same way to find the row.
               const auto id = random_id();
               auto pending_write = storage::in_transaction<bool>(
                   c.storage, storage::Access::write,
                   [&](storage::Session& db) -> net::awaitable<bool> {
                     const auto now = auth::unix_now();
                     // Each new attempt clears out the expired ones, so the table needs no
                     // separate cleanup. Used attempts stay until they expire too.
                     auto expired =
                         db.run("DELETE FROM desktop_auth_attempts WHERE expires_at < ?1", {now});
                     co_await std::move(expired);
                     auto inserting = db.run(
                         "INSERT INTO desktop_auth_attempts(id, pkce_challenge, nonce, "
                         "redirect_uri, expires_at, purpose) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                         {core::sha256_hex(id), challenge, nonce, redirect,
                          now + kAttemptLifetimeSeconds, purpose});
                     co_await std::move(inserting);
                     co_return true;
                   });
               co_await std::move(pending_write);
               co_return json_response({{"attemptId", id}});
             });

  routes.add(
      "POST", "/v1/desktopAuth/exchangeDesktopGoogleAuthCode",
      [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
        RequestFields f(r.body, {"attemptId", "authorizationCode", "pkceVerifier"},
                        "desktop-google-auth/invalid-request");
        const auto attempt_id = f.text("attemptId");
        const auto code = f.text("authorizationCode");
        const auto verifier = f.text("pkceVerifier");
        // Accepts a range of lengths; the ids made by random_id have 43 characters and fall inside
        // it.
        if (!is_base64url(attempt_id, 32, 128)) f.fail("The attempt id is malformed.");
        if (code.empty() || code.size() > 2048) f.fail("The authorization code is malformed.");
        if (!is_pkce_verifier(verifier)) f.fail("The PKCE verifier is malformed.");
        require_configured(c.config);

        const auto hash = core::sha256_hex(attempt_id);
        auto pending_write = storage::in_transaction<std::optional<Attempt>>(
            c.storage, storage::Access::write,
            [&hash](storage::Session& db) -> net::awaitable<std::optional<Attempt>> {
              // Taken in one statement, so two instances cannot both use it.
              auto taking = db.run(
                  "UPDATE desktop_auth_attempts SET used = 1 WHERE id = ?1 AND used = 0 "
                  "RETURNING pkce_challenge, nonce, redirect_uri, expires_at, purpose",
                  {hash});
              const auto rows = co_await std::move(taking);
              // No row means the id is unknown or already used, and this is tested first because
              // there is then no column to read. The indexes follow the RETURNING list, with
              // expires_at at 3. An expired attempt returns nullopt instead of throwing, so all
              // these cases end in the same answer.
              if (rows.empty() || rows.integer(0, 3) < auth::unix_now()) co_return std::nullopt;
              co_return Attempt{rows.text(0, 0), rows.text(0, 1), rows.text(0, 2), rows.text(0, 4)};
            });
        // An attempt is used at most once, whatever the outcome.
        const auto attempt = co_await std::move(pending_write);
        if (!attempt)
          throw desktop_error(400, "attempt-expired",
                              "This sign-in attempt has expired or was already used. "
                              "Please try again.");
        // Compared only after the attempt was taken, so a wrong verifier spends it and the host
        // has to register again. It also comes before the client secret is sent anywhere.
        if (s256(verifier) != attempt->challenge)
          throw desktop_error(400, "invalid-verifier",
                              "The sign-in attempt could not be verified.");

        const auto& google = c.config.google;
        net::HttpRequest exchange;
        exchange.method = "POST";
        exchange.url = google.token_url;
        exchange.timeout = std::chrono::seconds(20);
        exchange.headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                            {"Accept", "application/json"}};
        // The redirect address comes from the stored attempt, not from this request: OAuth
        // requires it to equal the one used when the code was issued. Values are encoded so that a
        // & or = inside them can't start another field.
        exchange.body = "code=" + net::url_encode(code) +
                        "&client_id=" + net::url_encode(google.desktop_client_id) +
                        "&client_secret=" + net::url_encode(google.desktop_client_secret) +
                        "&redirect_uri=" + net::url_encode(attempt->redirect_uri) +
                        "&grant_type=authorization_code" +
                        "&code_verifier=" + net::url_encode(verifier);
        auto pending_send = c.http.send(std::move(exchange));
        auto answer = co_await std::move(pending_send);
        // Empty means that no answer arrived at all; an answer with an error status is handled
        // further down as a refused code.
        if (!answer)
          throw desktop_error(502, "google-unavailable",
                              "Google could not be reached to complete sign-in.");
        // With exceptions turned off, a body that isn't JSON gives a discarded value, for which
        // is_object() is false. The checks below therefore cover it without a try block.
        const auto body = nlohmann::json::parse(answer->body, nullptr, false);
        if (!answer->success()) {
          std::string reason = "unknown_error";
          // The text comes from outside, so it's cleaned and shortened before it goes into the
          // message for the host.
          if (body.is_object() && body.contains("error") && body["error"].is_string())
            reason = core::sanitize_text(body["error"].get<std::string>(), 60);
          throw desktop_error(400, "code-exchange-failed",
                              "Google did not accept the sign-in code (" + reason + ").");
        }
        if (!body.is_object() || !body.contains("id_token") || !body["id_token"].is_string())
          throw desktop_error(502, "invalid-google-response",
                              "Google's answer held no identity token.");
        auto token = body["id_token"].get<std::string>();
        // The token must be Google's, for the desktop client, with this attempt's nonce.
        const auto decoded = core::decode_jwt(token);
        // Decoding only reads the claims; whether Google issued the token is left to the
        // verification below. A missing audience becomes null, which doesn't equal the client id,
        // so such a token is refused.
        const bool for_desktop =
            decoded && decoded->claims.value("aud", nlohmann::json()) == google.desktop_client_id;
        // If the audience is wrong, the verification isn't awaited at all. The stored nonce ties
        // the token to this attempt, so one issued for another attempt doesn't pass.
        if (auto pending_verify = c.google.verify(token, attempt->nonce);
            !for_desktop || !co_await std::move(pending_verify))
          throw desktop_error(502, "invalid-id-token",
                              "Google returned an identity token that could not be verified.");
        // A plain sign-in gets the identity token alone; an access token in Google's answer isn't
        // passed on.
        if (attempt->purpose != "calendar") co_return json_response({{"idToken", token}});

        // A calendar link needs the calendar access the person may have unticked.
        const auto* access = body.contains("access_token") ? &body["access_token"] : nullptr;
        // The type test has to precede get_ref, which throws if the value isn't a string. A
        // refusal here comes after the exchange, so linking the calendar again needs a new
        // attempt.
        if (!access || !access->is_string() || access->get_ref<const std::string&>().empty() ||
            access->get_ref<const std::string&>().size() > kMaxAccessTokenLength ||
            !granted(body, kCalendarScope))
          throw desktop_error(400, "calendar-not-granted",
                              "Google did not grant access to the calendar.");
        co_return json_response({{"idToken", token}, {"accessToken", *access}});
      });
}

}  // namespace glimmet::cloud
