// Password reset endpoints under /cloud/v1/auth.
#include "cloud/cloud_service.hpp"
#include "cloud/request_fields.hpp"

namespace glimmet::cloud {

// The handlers keep a reference to `context` and run after this function has returned, so the
// context must outlive the routes.
void add_password_reset_routes(Routes& routes, CloudContext& context) {
  auto& c = context;

  routes.add("POST", "/v1/auth/sendPasswordResetEmail",
             [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
               RequestFields f(r.body, {"email"}, "auth/invalid-argument");
               // The coroutine takes its strings by value and so owns them in its frame; with
               // views or references, the temporaries passed here would be gone before the
               // co_await starts it.
               auto requesting =
                   c.password_reset.request(f.text("email"), client_address(r, c.config));
               co_await std::move(requesting);
               co_return json_response(nlohmann::json::object());
             });

  routes.add("POST", "/v1/auth/verifyPasswordResetCode",
             [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
               RequestFields f(r.body, {"oobCode"}, "auth/invalid-argument");
               auto verifying = c.password_reset.verify(f.text("oobCode"));
               auto email = co_await std::move(verifying);
               co_return json_response({{"email", email}});
             });

  routes.add("POST", "/v1/auth/resetPassword", [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
    RequestFields f(r.body, {"oobCode", "newPassword"}, "auth/invalid-argument");
    auto resetting = c.password_reset.confirm(f.text("oobCode"), f.text("newPassword"));
    // The code is spent once this returns, so repeating the call with it sets no second password.
    auto email = co_await std::move(resetting);
    co_return json_response({{"email", email}});
  });
}

}  // namespace glimmet::cloud
