// Account endpoints under /cloud/v1/auth and the published key set.
#include "cloud/cloud_service.hpp"
#include "cloud/request_fields.hpp"
#include "server/common/client_address.hpp"

namespace glimmet::cloud {
namespace {

// The view points into the request's own header, so it must not outlive the request. A missing
// header gives an empty view.
std::string_view authorization(const ApiRequest& request) {
  return request.header[net::http::field::authorization];
}

nlohmann::json required_claims(CloudContext& context, const ApiRequest& request);

}  // namespace

// The client's address for rate limiting: the peer, or behind a trusted
// proxy the hop that proxy saw.
std::string client_address(const ApiRequest& request, const CloudConfig& config) {
  return server::client_address(request, config.proxies);
}

namespace {

// Turns missing claims into a 401, so a handler that gets past this call has claims to work with
// and needs no check of its own.
nlohmann::json required_claims(CloudContext& context, const ApiRequest& request) {
  auto claims = context.auth.claims_from_header(authorization(request));
  if (!claims)
    throw auth_error(401, "user-token-expired",
                     "The user's credential is no longer valid. The user must sign in again.");
  return *claims;
}

}  // namespace

// The handlers keep a reference to the context, so it must outlive the routes. The POST handlers
// other than updateProfile name their body fields to RequestFields; each handler then starts one
// operation on the auth object, awaits it and turns the result into JSON. Failures leave as
// exceptions, with no handling here.
void add_auth_routes(Routes& routes, CloudContext& context) {
  auto& c = context;
  // Copied into the handlers when the routes are added, so a later change to the configuration
  // would not reach the lifetime reported with a session.
  const auto lifetime = c.config.token_lifetime;

  routes.add("GET", "/v1/jwks.json", [&c](ApiRequest&) -> net::awaitable<ApiResponse> {
    auto response = ApiResponse::json(200, c.keys.jwks());
    // Short enough that a new key (published well ahead of use) is seen in time.
    response.headers.emplace_back("Cache-Control", "public, max-age=300");
    co_return response;
  });

  routes.add(
      "POST", "/v1/auth/signUp", [&c, lifetime](ApiRequest& r) -> net::awaitable<ApiResponse> {
        RequestFields f(r.body, {"email", "password", "displayName"}, "auth/invalid-argument");
        // Only displayName is read as optional. Unlike password and anonymous sign-in, this call
        // passes no client address.
        auto signing_up =
            c.auth.sign_up(f.text("email"), f.text("password"), f.optional_text("displayName"));
        auto session = co_await std::move(signing_up);
        co_return json_response(session.to_json(lifetime));
      });

  routes.add("POST", "/v1/auth/signIn",
             [&c, lifetime](ApiRequest& r) -> net::awaitable<ApiResponse> {
               RequestFields f(r.body, {"email", "password"}, "auth/invalid-argument");
               // The address goes through client_address, because behind a proxy the peer is the
               // proxy itself and all its users would otherwise count as one client.
               auto signing_in =
                   c.auth.sign_in(f.text("email"), f.text("password"), client_address(r, c.config));
               auto session = co_await std::move(signing_in);
               co_return json_response(session.to_json(lifetime));
             });

  routes.add("POST", "/v1/auth/signInAnonymously",
             [&c, lifetime](ApiRequest& r) -> net::awaitable<ApiResponse> {
               // No fields are named, since the sign-in works from the client address alone.
               RequestFields f(r.body, {}, "auth/invalid-argument");
               auto signing_in = c.auth.sign_in_anonymously(client_address(r, c.config));
               auto session = co_await std::move(signing_in);
               co_return json_response(session.to_json(lifetime));
             });

  routes.add("POST", "/v1/auth/signInWithIdp",
             [&c, lifetime](ApiRequest& r) -> net::awaitable<ApiResponse> {
               RequestFields f(r.body, {"providerId", "idToken"}, "auth/invalid-argument");
               // Any other provider, "password" for example, is refused with 400 before the ID
               // token is read or the auth object is called.
               if (f.text("providerId") != "google.com")
                 throw auth_error(400, "operation-not-allowed");
               auto signing_in = c.auth.sign_in_with_google(f.text("idToken"));
               auto session = co_await std::move(signing_in);
               co_return json_response(session.to_json(lifetime));
             });

  routes.add("POST", "/v1/auth/signInWithCustomToken",
             [&c, lifetime](ApiRequest& r) -> net::awaitable<ApiResponse> {
               RequestFields f(r.body, {"token"}, "auth/invalid-argument");
               auto signing_in = c.auth.sign_in_with_custom_token(f.text("token"));
               auto session = co_await std::move(signing_in);
               co_return json_response(session.to_json(lifetime));
             });

  // No Authorization header is read: the refresh token alone identifies the session, so a client
  // whose ID token has expired can still call this. The answer has the same shape as a sign-in's.
  routes.add("POST", "/v1/auth/refresh",
             [&c, lifetime](ApiRequest& r) -> net::awaitable<ApiResponse> {
               RequestFields f(r.body, {"refreshToken"}, "auth/invalid-argument");
               auto refreshing = c.auth.refresh(f.text("refreshToken"));
               auto session = co_await std::move(refreshing);
               co_return json_response(session.to_json(lifetime));
             });

  // Works from the refresh token in the body and asks for no claims, so signing out does not
  // depend on a current ID token. Success is an empty object.
  routes.add("POST", "/v1/auth/signOut", [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
    RequestFields f(r.body, {"refreshToken"}, "auth/invalid-argument");
    auto signing_out = c.auth.sign_out(f.text("refreshToken"));
    co_await std::move(signing_out);
    co_return json_response(nlohmann::json::object());
  });

  routes.add("POST", "/v1/auth/lookup", [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
    RequestFields f(r.body, {}, "auth/invalid-argument");
    const auto claims = required_claims(c, r);
    // The lookup takes a caller built from the claims, whereas updateProfile and delete hand the
    // claims on whole.
    const auto caller = c.tokens.caller_from(claims);
    auto looking_up = c.auth.lookup(caller);
    auto account = co_await std::move(looking_up);
    co_return json_response({{"user", account.to_json()}});
  });

  routes.add("POST", "/v1/auth/updateProfile", [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
    // Claims come first, so a request with neither valid credentials nor a proper body gets the
    // 401, not the 400.
    const auto claims = required_claims(c, r);
    // The body is passed on whole instead of field by field, so its type is checked here: an array
    // or a bare string gets a 400.
    if (!r.body.is_object())
      throw CloudError(400, "auth/invalid-argument", "The request body must be a JSON object.");
    auto updating = c.auth.update_profile(claims, r.body);
    // The update yields a token as well as the account, and the client receives both in one
    // answer.
    auto [account, token] = co_await std::move(updating);
    co_return json_response({{"user", account.to_json()}, {"idToken", token}});
  });

  routes.add("POST", "/v1/auth/delete", [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
    RequestFields f(r.body, {}, "auth/invalid-argument");
    // The account to delete comes from the claims; the body names no uid. Here the body fields are
    // handled before the claims, the reverse of updateProfile, and both steps come before the
    // deletion starts.
    const auto claims = required_claims(c, r);
    auto deleting = c.auth.delete_account(claims);
    co_await std::move(deleting);
    co_return json_response(nlohmann::json::object());
  });
}

}  // namespace glimmet::cloud
