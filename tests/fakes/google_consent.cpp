/*
 * Plays the consent page: it checks an authorization request and answers with a redirect or an
 * error page. authorize() copies the scripted user, decision and optional custom answer under
 * mutex_, then either hands over to authorize_implicit() or completes the code flow itself. Codes
 * and tokens come from google_, which keeps the grants so that its token endpoint and the calendar
 * can look them up later.
 */
#include "tests/fakes/google_consent.hpp"

#include "core/net/url.hpp"
#include "tests/fakes/form_fields.hpp"

namespace glimmet::fakes {

namespace {

// A rejected request is shown as a page and never redirected, so the client's redirect address
// hears nothing of it.
FakeResponse error_page(const std::string& reason) {
  return {400,
          {{"Content-Type", "text/html; charset=utf-8"}},
          "<html><body>Error 400: " + reason + "</body></html>"};
}

}  // namespace

FakeGoogleConsent::FakeGoogleConsent(FakeServer& server, FakeGoogleOAuth& google)
    : server_(server), google_(google) {
  server_.route("GET", std::string(kAuthorizePath),
                [this](const FakeRequest& request) { return authorize(request); });
}

std::string FakeGoogleConsent::authorization_url() const {
  return server_.base_url() + std::string(kAuthorizePath);
}

// Also ends an earlier decline(). A query set by redirect_with() stays in force and still wins in
// the code flow.
void FakeGoogleConsent::approve_as(GoogleUser user) {
  std::lock_guard lock(mutex_);
  user_ = std::move(user);
  declined_ = false;
}

void FakeGoogleConsent::decline() {
  std::lock_guard lock(mutex_);
  declined_ = true;
}

// Applies to the code flow, where it takes precedence over both approval and decline. Passing an
// empty function brings the normal answers back.
void FakeGoogleConsent::redirect_with(
    std::function<std::string(const Parameters&, const std::string&)> query) {
  std::lock_guard lock(mutex_);
  redirect_query_ = std::move(query);
}

FakeResponse FakeGoogleConsent::authorize_implicit(Parameters parameters, const GoogleUser& user,
                                                   bool declined) {
  // References into a std::map stay valid when later operator[] calls insert missing parameters,
  // so redirect and scope can be held across the lookups below.
  const auto& redirect = parameters["redirect_uri"];
  if (!redirect.starts_with("http://") && !redirect.starts_with("https://"))
    return error_page("redirect_uri_mismatch");
  const auto& scope = parameters["scope"];
  if (scope.find("openid") == std::string::npos) return error_page("invalid_scope");
  // An identity token from the implicit flow needs a nonce.
  if (parameters["nonce"].empty()) return error_page("Missing required parameter: nonce");
  std::string fragment;
  if (declined) {
    fragment = "error=access_denied";
  } else {
    fragment =
        "access_token=" + net::url_encode(google_.issue_access_token(user, scope)) +
        "&token_type=Bearer&expires_in=3599&scope=" + net::url_encode(scope) + "&id_token=" +
        net::url_encode(google_.id_token(user, parameters["client_id"], parameters["nonce"])) +
        "&authuser=0&prompt=consent";
  }
  // State is optional in this flow and is echoed for approval and refusal alike, whereas the code
  // flow insists on it.
  if (!parameters["state"].empty()) fragment += "&state=" + net::url_encode(parameters["state"]);
  return {302, {{"Location", redirect + "#" + fragment}}, ""};
}

FakeResponse FakeGoogleConsent::authorize(const FakeRequest& request) {
  auto parameters = query_of(request.target);
  GoogleUser user;
  bool declined = false;
  std::function<std::string(const Parameters&, const std::string&)> custom;
  {
    // Working on copies lets the custom function run without the lock, so it may itself call
    // approve_as() or decline().
    std::lock_guard lock(mutex_);
    user = user_;
    declined = declined_;
    custom = redirect_query_;
  }
  if (parameters["client_id"].empty()) return error_page("Missing client_id");
  // The two response types may come in either order.
  if (parameters["response_type"] == "token id_token" ||
      parameters["response_type"] == "id_token token")
    return authorize_implicit(std::move(parameters), user, declined);
  // The first missing name in this order is reported: a request lacking both state and scope
  // answers "Missing scope". The nonce is not required here.
  for (const char* required : {"client_id", "redirect_uri", "response_type", "scope", "state",
                               "code_challenge", "code_challenge_method"})
    if (parameters[required].empty()) return error_page(std::string("Missing ") + required);
  if (parameters["response_type"] != "code") return error_page("unsupported_response_type");
  if (parameters["code_challenge_method"] != "S256") return error_page("invalid_request");
  if (!parameters["redirect_uri"].starts_with("http://127.0.0.1:"))
    return error_page("redirect_uri_mismatch");

  // The code is issued before the decision is looked at, because a custom answer receives it even
  // when the user declined. The values follow the field order of Grant.
  auto code = google_.issue_code({parameters["client_id"], parameters["redirect_uri"],
                                  parameters["code_challenge"], parameters["nonce"], user,
                                  parameters["scope"]});
  std::string query;
  if (custom) {
    query = custom(parameters, code);
  } else if (declined) {
    query = "error=access_denied&state=" + net::url_encode(parameters["state"]);
  } else {
    query = "state=" + net::url_encode(parameters["state"]) + "&code=" + net::url_encode(code) +
            "&scope=" + net::url_encode(parameters["scope"]) + "&authuser=0&prompt=consent";
  }
  FakeResponse redirect{302, {{"Location", parameters["redirect_uri"] + "?" + query}}, ""};
  return redirect;
}

}  // namespace glimmet::fakes
