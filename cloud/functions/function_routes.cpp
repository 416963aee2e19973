// Callables under /cloud/v1/functions: {"data":{...}} in, {"result":{...}}
// out, failures as the error envelope with the callable codes
// ("functions/failed-precondition", ...).
#include <openssl/rand.h>

#include "cloud/auth/accounts.hpp"
#include "cloud/cloud_service.hpp"
#include "cloud/functions/public_profile.hpp"
#include "cloud/request_fields.hpp"

namespace glimmet::cloud {
namespace {

CloudError function_error(int status, const std::string& code, const std::string& message) {
  return {status, "functions/" + code, message};
}

// The result refers into request.body, so it is valid only as long as the request. Null is let
// through for callables that need no arguments; callers must handle both null and an object.
const nlohmann::json& callable_data(const ApiRequest& request) {
  RequestFields f(request.body, {"data"}, "functions/invalid-argument");
  const auto& data = f.value("data");
  if (!data.is_object() && !data.is_null()) f.fail("\"data\" must be an object.");
  return data;
}

// Six characters out of 36 give about 2.2 billion suffixes. Each byte picks its character by
// remainder: 62 % 36 = 26 gives "0", the first digit in the alphabet.
std::string random_suffix() {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes");
  std::string out;
  for (unsigned char b : bytes) out.push_back(kAlphabet[b % kAlphabet.size()]);
  return out;
}

// The account's handle, assigned on first use and kept for good.
net::awaitable<std::string> assign_slug(storage::Session& db, std::string uid_in,
                                        std::string display_name_in) {
  const auto uid = std::move(uid_in);
  const auto display_name = std::move(display_name_in);
  auto finding = auth::find_account(db, uid);
  const auto account = co_await std::move(finding);
  if (!account) throw function_error(404, "not-found", "The account does not exist.");
  // An account that has a handle keeps it, so a later change of display name does not move the
  // profile to another path.
  if (account->public_slug) co_return *account->public_slug;
  const auto base = functions::slug_base(display_name);
  auto candidate = base;
  // Tries the plain base first, then a fresh suffix each time until one is free: a taken
  // "ada-lovelace" becomes something like "ada-lovelace-k3x9q0". The suffix goes on base, not on
  // the last candidate, so suffixes do not pile up.
  for (;;) {
    auto taken = db.run("SELECT 1 FROM accounts WHERE public_slug = ?1", {candidate});
    if ((co_await std::move(taken)).empty()) break;
    candidate = base + "-" + random_suffix();
  }
  // Claimed in one statement: an account another instance gave a handle
  // meanwhile keeps that one.
  auto claiming = db.run(
      "UPDATE accounts SET public_slug = ?2 WHERE uid = ?1 AND public_slug IS NULL "
      "RETURNING public_slug",
      {uid, candidate});
  // RETURNING yields a row only when the update took effect. With no row, public_slug was no
  // longer null, so the handle already stored is read back and returned in place of candidate.
  if (!(co_await std::move(claiming)).empty()) co_return candidate;
  auto again = db.run("SELECT public_slug FROM accounts WHERE uid = ?1", {uid});
  co_return (co_await std::move(again)).text(0, 0);
}

}  // namespace

// The handlers keep a reference to the context, which must outlive the routes.
void add_function_routes(Routes& routes, CloudContext& context) {
  auto& c = context;

  routes.add(
      "POST", "/v1/functions/ensurePublicProfile",
      [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
        const auto& data = callable_data(r);
        // Checked before the caller is known, so a request with data from someone not signed in
        // gets 400, not 401.
        if (data.is_object() && !data.empty())
          throw function_error(400, "invalid-argument", "ensurePublicProfile takes no data.");
        const auto caller = c.auth.caller_from_header(r.header[net::http::field::authorization]);
        if (!caller) throw function_error(401, "unauthenticated", "Sign in first.");
        if (caller->anonymous)
          throw function_error(400, "failed-precondition",
                               "Guest accounts have no public profile.");
        auto pending_lookup = c.auth.lookup(*caller);
        const auto account = co_await std::move(pending_lookup);
        // Without a chosen name the profile says "Swarm Member": the part of
        // the e-mail before the at-sign would publish the address.
        const auto name = account.display_name && !account.display_name->empty()
                              ? *account.display_name
                              : std::string("Swarm Member");
        const auto uid = caller->uid;
        // The handle is claimed in a transaction of its own, before the documents are written. If
        // a later step fails, the next call gets the same handle from assign_slug and goes on from
        // there. The lambda may refer to uid and name because this coroutine's frame stays alive
        // while it awaits.
        auto pending_write = storage::in_transaction<std::string>(
            c.storage, storage::Access::write,
            [&uid, &name](storage::Session& db) -> net::awaitable<std::string> {
              auto assigning = assign_slug(db, uid, name);
              co_return co_await std::move(assigning);
            });
        const auto slug = co_await std::move(pending_write);
        auto pending_get =
            c.documents.get(caller, documents::parse_document_path("users/" + caller->uid));
        // Badges come from the account document, as the UI keeps them.
        const auto home = co_await std::move(pending_get);
        nlohmann::json badges = nlohmann::json::array();
        const auto home_data = home.snapshot.parsed_data();
        // contains must come before the lookups: home_data is const, and operator[] on a const
        // json requires the key to exist. Entries that are not strings are dropped, and without a
        // usable list the profile gets an empty array.
        if (home.snapshot.exists && home_data.contains("badges") && home_data["badges"].is_array())
          for (const auto& badge : home_data["badges"])
            if (badge.is_string()) badges.push_back(badge);

        // Both writes go in one commit. The set replaces the public profile whole, so a badge gone
        // from the account document disappears there too, while the merge touches only publicSlug
        // in the user's document.
        std::vector<documents::Write> writes(2);
        writes[0].kind = documents::Write::Kind::set;
        writes[0].target = documents::parse_document_path("publicProfiles/" + slug);
        writes[0].data = {
            {"displayName", name},
            {"photoURL",
             account.photo_url ? nlohmann::json(*account.photo_url) : nlohmann::json(nullptr)},
            {"swarmIndex", functions::swarm_index(caller->uid, account.email.value_or(""),
                                                  c.config.admin_emails)},
            {"badges", badges}};
        writes[1].kind = documents::Write::Kind::merge;
        writes[1].target = documents::parse_document_path("users/" + caller->uid);
        writes[1].data = {{"publicSlug", slug}};
        auto pending_commit_as_service = c.documents.commit_as_service(std::move(writes));
        co_await std::move(pending_commit_as_service);
        co_return json_response({{"result", {{"slug", slug}}}});
      });

  routes.add(
      "POST", "/v1/functions/exchangePlayGamesCode",
      [&c](ApiRequest& r) -> net::awaitable<ApiResponse> {
        // RequestFields keeps a reference: the body must outlive it.
        const auto data = callable_data(r).is_null() ? nlohmann::json::object() : callable_data(r);
        RequestFields f(data, {"serverAuthCode", "redirectUri"}, "functions/invalid-argument");
        (void)f.text("serverAuthCode");
        // The Play Games servers cannot be reached from here; say so plainly.
        throw function_error(
            400, "failed-precondition",
            c.config.play_games_client_id.empty()
                ? "Play Games sign-in is not configured on this server."
                : "Play Games sign-in is not available: the Play Games services cannot be "
                  "reached from this server.");
        // Never reached, but co_return makes this lambda a coroutine. Without it the throw would
        // happen when the handler is called and not when its awaitable is awaited.
        co_return json_response(nlohmann::json::object());
      });
}

}  // namespace glimmet::cloud
