/*
 * Turns a password, a Google or custom token or a guest request into a session: an account, a
 * signed identity token and a refresh token. The sign-in paths do their checks first, then find or
 * create the account in a write transaction and finish in open_session on that same storage
 * session. Password hashing runs on a separate pool, outside any transaction. Later requests
 * return either with the refresh token, which refresh and sign_out look up by its hash, or with an
 * identity token, whose claims claims_from_header verifies before they reach update_profile or
 * delete_account.
 */
#include "cloud/auth/auth_service.hpp"

#include <algorithm>
#include <cctype>

#include "cloud/auth/passwords.hpp"
#include "cloud/errors.hpp"
#include "core/text.hpp"

namespace glimmet::cloud::auth {
namespace {

constexpr std::size_t kMaxDisplayName = 256;
// In bytes. A longer URL from a client is refused with an error, while a longer picture URL from
// Google is left out and the sign-in goes on.
constexpr std::size_t kMaxPhotoUrl = 2048;

std::string clean_display_name(const std::string& name) {
  return core::sanitize_text(name, kMaxDisplayName);
}

// Tests only the length, the scheme and the characters, and returns the URL unchanged. The scheme
// must be in lower case. An empty string has no scheme and throws, so a client clears its photo
// with null, not with "".
std::string checked_photo_url(const std::string& url) {
  if (url.size() > kMaxPhotoUrl || !(url.starts_with("https://") || url.starts_with("http://")))
    throw auth_error(400, "invalid-photo-url", "The photoURL field must be a valid URL.");
  // The unsigned type matters: where char is signed, the bytes of a non-ASCII UTF-8 character
  // would be negative and fail the <= 0x20 test as if they were control characters.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f)
      throw auth_error(400, "invalid-photo-url", "The photoURL field must be a valid URL.");
  return url;
}

// Keeps the provider list free of duplicates, so linking Google to an account that already lists
// it changes nothing.
void add_provider(Account& account, const std::string& provider) {
  if (std::find(account.providers.begin(), account.providers.end(), provider) ==
      account.providers.end())
    account.providers.push_back(provider);
}

void remove_provider(Account& account, const std::string& provider) {
  std::erase(account.providers, provider);
}

CloudError too_many_requests() {
  return auth_error(429, "too-many-requests",
                    "We have blocked all requests from this device due to unusual activity. "
                    "Try again later.");
}

// An Argon2id hash of a random password, checked when the account does not
// exist so that a wrong address costs as much time as a wrong password.
const std::string& decoy_hash() {
  // Built on the first call, which sign_in makes on a hashing thread. Initialization of a local
  // static is thread-safe in C++, so two pool threads arriving together still build it once.
  static const std::string hash = hash_password("decoy password that matches nothing");
  return hash;
}

}  // namespace

// The lifetime comes from the caller because a Session doesn't store one; it's written as a plain
// number of seconds.
nlohmann::json Session::to_json(std::chrono::seconds lifetime) const {
  return {{"user", account.to_json()},
          {"idToken", id_token},
          {"refreshToken", refresh_token},
          {"expiresIn", lifetime.count()},
          {"isNewUser", is_new_user}};
}

// Keeps references to the four collaborators, which must therefore outlive the service.
AuthService::AuthService(storage::Storage& storage, Tokens& tokens, GoogleIdentity& google,
                         documents::DocumentStore& documents, AuthSettings settings)
    : storage_(storage),
      tokens_(tokens),
      google_(google),
      documents_(documents),
      settings_(settings) {
  // Filled by position, so the order here must follow the fields of SignInLimitSettings; the two
  // guest limits are both plain counts, and swapping them would still compile.
  const SignInLimitSettings limits{settings.failed_sign_ins, settings.guests_per_address_per_minute,
                                   settings.guests_per_minute};
  limits_ =
      storage.shared() ? shared_sign_in_limits(storage, limits) : memory_sign_in_limits(limits);
}

// Lets hashing work already queued finish before the members go away. The pool's own destructor
// would stop it first and could drop queued work.
AuthService::~AuthService() { hashing_.join(); }

// The shared last step of the sign-in paths. It runs on the caller's storage session, so the
// refresh token is written in the same transaction as the account change before it. Only the
// token's hash is stored; the token itself exists solely in the returned Session.
net::awaitable<Session> AuthService::open_session(storage::Session& db, Account account_in,
                                                  std::string provider_in, bool is_new_user_in) {
  auto account = std::move(account_in);
  const auto provider = std::move(provider_in);
  const bool is_new_user = is_new_user_in;
  // One time serves both the stored grant and the identity token. refresh later reads it back from
  // the grant, so renewed tokens keep stating when the person really signed in.
  const auto now = unix_now();
  Session session;
  session.refresh_token = Tokens::new_refresh_token();
  auto pending = store_refresh_token(db, Tokens::hash_refresh_token(session.refresh_token),
                                     {account.uid, now, provider}, now);
  co_await std::move(pending);
  // Must come before the next line, which moves the account away.
  session.id_token = tokens_.identity_token(account, provider, now);
  session.account = std::move(account);
  session.is_new_user = is_new_user;
  co_return session;
}

// Validates, hashes, then checks the address and inserts the account in one write transaction. The
// order keeps the slow hash out of the transaction, at the price of also hashing for an address
// that turns out to be taken.
net::awaitable<Session> AuthService::sign_up(std::string email_in, std::string password_in,
                                             std::optional<std::string> name_in) {
  // Lambdas below capture locals, never the coroutine's parameters: GCC 12
  // captures a parameter from the ramp's copy, which is gone by then.
  const auto email = normalize_email(email_in);
  auto password = std::move(password_in);
  auto display_name = std::move(name_in);
  if (password.size() < kMinPasswordLength)
    throw auth_error(400, "weak-password", "Password should be at least 6 characters");
  // Bounds the input given to the hash; sign_in applies the same limit.
  if (password.size() > kMaxPasswordBytes)
    throw auth_error(400, "invalid-password", "The password is too long.");
  auto hashing = storage::run_on<std::string>(
      hashing_, [password = std::move(password)] { return hash_password(password); });
  const auto hash = co_await std::move(hashing);
  // The lambda may hold references to this coroutine's locals because the transaction is awaited
  // below, before they are destroyed. Returning without awaiting it would leave them dangling.
  auto pending_write = storage::in_transaction<Session>(
      storage_, storage::Access::write,
      [this, &email, &hash, &display_name](storage::Session& db) -> net::awaitable<Session> {
        // Looked up in the same transaction as the insert, so the answer isn't left over from
        // before the hashing, during which another sign-up may have taken the address.
        auto taken = find_account_by_email(db, email);
        if (co_await std::move(taken)) throw auth_error(400, "email-already-in-use");
        Account account;
        account.uid = generate_uid();
        account.email = email;
        account.password_hash = hash;
        account.providers = {"password"};
        if (display_name) account.display_name = clean_display_name(*display_name);
        account.created_at = account.last_sign_in_at = unix_now();
        auto inserting = insert_account(db, account);
        co_await std::move(inserting);
        // The account may be moved only now, after the insert that reads it has been awaited.
        auto opening = open_session(db, std::move(account), "password", true);
        co_return co_await std::move(opening);
      });
  co_return co_await std::move(pending_write);
}

// Goes through the rate limit, a short read, the password check on the hashing pool, the recording
// of the outcome and finally a write transaction that opens the session. No transaction is open
// while the password is being checked.
net::awaitable<Session> AuthService::sign_in(std::string email_in, std::string password_in,
                                             std::string address_in) {
  const auto email = normalize_email(email_in);
  auto password = std::move(password_in);
  const auto address = std::move(address_in);
  // Asked first, so an address that has to wait costs neither a lookup nor a hash.
  auto waiting = limits_->must_wait(address);
  if (co_await std::move(waiting)) throw too_many_requests();
  // Answers with the same code as a wrong password, before any lookup or hashing.
  if (password.empty() || password.size() > kMaxPasswordBytes)
    throw auth_error(400, "invalid-credential");

  auto pending_read = storage::in_transaction<std::optional<Account>>(
      storage_, storage::Access::read,
      [&email](storage::Session& db) -> net::awaitable<std::optional<Account>> {
        auto finding = find_account_by_email(db, email);
        co_return co_await std::move(finding);
      });
  auto found = co_await std::move(pending_read);
  // The hash stays empty both when no account holds the address and when the account has no
  // password, as with one created through Google. The two cases then take the same path as a wrong
  // password.
  auto checking = storage::run_on<bool>(
      hashing_, [password = std::move(password),
                 hash = found && found->password_hash ? *found->password_hash : std::string()] {
        // The order of the operands matters. verify_password comes first so that it runs in every
        // case; with the empty test in front, && would skip the slow work for unknown addresses.
        // The last test makes the result false even if someone types the decoy password itself.
        return verify_password(password, hash.empty() ? decoy_hash() : hash) && !hash.empty();
      });
  const bool matches = co_await std::move(checking);
  if (!matches) {
    // Passes the email along with the address; forget_failed_sign_ins later has only the email to
    // go by.
    auto recording = limits_->failed(address, email);
    co_await std::move(recording);
    // One answer for a wrong address and a wrong password: no account probing.
    throw auth_error(400, "invalid-credential");
  }
  auto clearing = limits_->succeeded(address);
  co_await std::move(clearing);
  // found can't be empty here: a match needs a non-empty hash, and that comes only from a found
  // account.
  const auto uid = found->uid;
  auto pending_write = storage::in_transaction<Session>(
      storage_, storage::Access::write,
      [this, &uid](storage::Session& db) -> net::awaitable<Session> {
        // Reads the account again, since the first read ended before the hashing. Saving the
        // earlier copy would undo changes made in between, and an account deleted meanwhile is
        // refused like a wrong password.
        auto finding = find_account(db, uid);
        auto account = co_await std::move(finding);
        if (!account) throw auth_error(400, "invalid-credential");
        account->last_sign_in_at = unix_now();
        auto saving = save_account(db, *account);
        co_await std::move(saving);
        auto opening = open_session(db, std::move(*account), "password", false);
        co_return co_await std::move(opening);
      });
  co_return co_await std::move(pending_write);
}

// Normalizes the email as sign_in does, so that both name the same key in the limits.
net::awaitable<void> AuthService::forget_failed_sign_ins(std::string email_in) {
  auto forgiving = limits_->forgive(normalize_email(email_in));
  co_await std::move(forgiving);
}

// Each admitted call creates a new account without email or password, which is why the session is
// marked as new. The guest limit is consulted before anything is written.
net::awaitable<Session> AuthService::sign_in_anonymously(std::string address_in) {
  const auto address = std::move(address_in);
  auto admitting = limits_->admit_guest(address);
  if (!co_await std::move(admitting)) throw too_many_requests();
  auto pending_write = storage::in_transaction<Session>(
      storage_, storage::Access::write, [this](storage::Session& db) -> net::awaitable<Session> {
        Account account;
        account.uid = generate_uid();
        account.anonymous = true;
        account.created_at = account.last_sign_in_at = unix_now();
        auto inserting = insert_account(db, account);
        co_await std::move(inserting);
        auto opening = open_session(db, std::move(account), "anonymous", true);
        co_return co_await std::move(opening);
      });
  co_return co_await std::move(pending_write);
}

// Only verifies the token. Finding or creating the account is left to sign_in_google_profile,
// which callers holding an already verified profile use directly.
net::awaitable<Session> AuthService::sign_in_with_google(std::string token_in) {
  auto token = std::move(token_in);
  auto pending_verify = google_.verify(std::move(token));
  auto profile = co_await std::move(pending_verify);
  if (!profile)
    throw auth_error(400, "invalid-credential",
                     "Invalid Idp Response: the Google id_token is not allowed to be used with "
                     "this application.");
  auto pending_sign_in_google_profile = sign_in_google_profile(std::move(*profile));
  co_return co_await std::move(pending_sign_in_google_profile);
}

// Picks the account in three steps: the one linked to this Google id, else the one holding the
// verified address, else a new one. The profile must already be verified, because nothing here
// checks where it came from.
net::awaitable<Session> AuthService::sign_in_google_profile(GoogleProfile profile_in) {
  const auto profile = std::move(profile_in);
  auto pending_write = storage::in_transaction<Session>(
      storage_, storage::Access::write,
      [this, &profile](storage::Session& db) -> net::awaitable<Session> {
        const auto now = unix_now();
        std::optional<std::string> email;
        if (profile.email) {
          // An address that normalize_email rejects doesn't stop the sign-in; the profile is then
          // treated as having no email.
          try {
            email = normalize_email(*profile.email);
          } catch (const CloudError&) {
          }
        }
        bool is_new = false;
        // The Google id is tried before the email, so a linked person still reaches the same
        // account after changing the address at Google. The account's stored email isn't updated
        // in that case.
        auto by_google = find_account_by_google(db, profile.sub);
        auto account = co_await std::move(by_google);
        if (!account && email && profile.email_verified) {
          // Google vouches for the address: the account that holds it becomes
          // this person's. A password nobody proved ownership of is dropped, so
          // whoever registered the address first cannot keep a way in.
          auto by_email = find_account_by_email(db, *email);
          account = co_await std::move(by_email);
          if (account) {
            account->google_sub = profile.sub;
            // With providers {"password"}, an unverified account ends as {"google.com"} and loses
            // its password, while a verified one ends as {"password", "google.com"} and keeps it.
            if (!account->email_verified) {
              account->password_hash.reset();
              remove_provider(*account, "password");
            }
            account->email_verified = true;
            add_provider(*account, "google.com");
          }
        }
        if (!account) {
          is_new = true;
          account.emplace();
          account->uid = generate_uid();
          if (email) {
            // An address that Google verified and that has a holder was already matched above, so
            // a holder found here means Google didn't vouch for it. The new account is then stored
            // without an email, so that two accounts don't share one address.
            auto holder = find_account_by_email(db, *email);
            if (!co_await std::move(holder)) {
              account->email = email;
              account->email_verified = profile.email_verified;
            }
          }
          account->google_sub = profile.sub;
          account->providers = {"google.com"};
          account->created_at = now;
          account->last_sign_in_at = now;
          if (profile.name) account->display_name = clean_display_name(*profile.name);
          if (profile.picture && profile.picture->size() <= kMaxPhotoUrl)
            account->photo_url = profile.picture;
          auto inserting = insert_account(db, *account);
          co_await std::move(inserting);
        } else {
          // Google's name and picture fill only fields that are empty. A value set through
          // update_profile survives, whereas a cleared one is filled again at the next Google
          // sign-in.
          if (!account->display_name && profile.name)
            account->display_name = clean_display_name(*profile.name);
          if (!account->photo_url && profile.picture && profile.picture->size() <= kMaxPhotoUrl)
            account->photo_url = profile.picture;
          account->last_sign_in_at = now;
          auto saving = save_account(db, *account);
          co_await std::move(saving);
        }
        auto opening = open_session(db, std::move(*account), "google.com", is_new);
        co_return co_await std::move(opening);
      });
  co_return co_await std::move(pending_write);
}

// The uid comes from the verified token. If no account has it yet, one is created under exactly
// that uid; an existing account only gets a new sign-in time and keeps its provider list.
net::awaitable<Session> AuthService::sign_in_with_custom_token(std::string token_in) {
  const auto uid = tokens_.verify_custom_token(token_in);
  if (!uid)
    throw auth_error(400, "invalid-custom-token",
                     "The custom token format is incorrect. Please check the documentation.");
  auto pending_write = storage::in_transaction<Session>(
      storage_, storage::Access::write,
      [this, &uid](storage::Session& db) -> net::awaitable<Session> {
        auto finding = find_account(db, *uid);
        auto account = co_await std::move(finding);
        // Taken before emplace, after which the account is no longer empty and the test would give
        // false for a new account.
        const bool is_new = !account;
        if (!account) {
          account.emplace();
          account->uid = *uid;
          account->providers = {"custom"};
          account->created_at = unix_now();
          account->last_sign_in_at = account->created_at;
          auto inserting = insert_account(db, *account);
          co_await std::move(inserting);
        } else {
          account->last_sign_in_at = unix_now();
          auto saving = save_account(db, *account);
          co_await std::move(saving);
        }
        auto opening = open_session(db, std::move(*account), "custom", is_new);
        co_return co_await std::move(opening);
      });
  co_return co_await std::move(pending_write);
}

// Checks no credential, so the caller must already have established who the person is. The session
// counts as a fresh sign-in, because open_session stamps it with the current time, but
// last_sign_in_at stays as it was.
net::awaitable<Session> AuthService::session_for(std::string uid_in, std::string provider_in,
                                                 bool is_new_in) {
  const auto uid = std::move(uid_in);
  const auto provider = std::move(provider_in);
  const bool is_new_user = is_new_in;
  auto pending_write = storage::in_transaction<Session>(
      storage_, storage::Access::write,
      [this, &uid, &provider, is_new_user](storage::Session& db) -> net::awaitable<Session> {
        auto finding = find_account(db, uid);
        auto account = co_await std::move(finding);
        if (!account) throw auth_error(400, "user-not-found");
        auto opening = open_session(db, std::move(*account), provider, is_new_user);
        co_return co_await std::move(opening);
      });
  co_return co_await std::move(pending_write);
}

// Issues a new identity token from the account's current state. The refresh token isn't replaced:
// the same one goes back to the client, nothing is written, and read access is enough.
net::awaitable<Session> AuthService::refresh(std::string token_in) {
  const auto refresh_token = std::move(token_in);
  auto pending_read = storage::in_transaction<Session>(
      storage_, storage::Access::read,
      [this, &refresh_token](storage::Session& db) -> net::awaitable<Session> {
        auto granting = find_refresh_token(db, Tokens::hash_refresh_token(refresh_token));
        const auto grant = co_await std::move(granting);
        if (!grant) throw auth_error(400, "invalid-refresh-token", "Invalid refresh token.");
        auto finding = find_account(db, grant->uid);
        auto account = co_await std::move(finding);
        if (!account) throw auth_error(400, "user-not-found");
        Session session;
        // Uses the time of the original sign-in, not the current one. After a sign-in at 1000 and
        // a refresh at 5000 the token still says 1000, so refreshing doesn't satisfy the
        // recent-login check in delete_account.
        session.id_token = tokens_.identity_token(*account, grant->provider, grant->auth_time);
        session.refresh_token = refresh_token;
        session.account = std::move(*account);
        co_return session;
      });
  co_return co_await std::move(pending_read);
}

// Revokes the one refresh token given. Other sessions of the account and identity tokens already
// issued aren't touched here.
net::awaitable<void> AuthService::sign_out(std::string token_in) {
  const auto refresh_token = std::move(token_in);
  auto pending_write = storage::in_transaction<bool>(
      storage_, storage::Access::write,
      [&refresh_token](storage::Session& db) -> net::awaitable<bool> {
        auto revoking = revoke_refresh_token(db, Tokens::hash_refresh_token(refresh_token));
        co_await std::move(revoking);
        co_return true;
      });
  co_await std::move(pending_write);
}

net::awaitable<Account> AuthService::lookup(const rules::Caller& caller) {
  const auto uid = caller.uid;
  auto pending_read = storage::in_transaction<Account>(
      storage_, storage::Access::read, [&uid](storage::Session& db) -> net::awaitable<Account> {
        auto finding = find_account(db, uid);
        auto account = co_await std::move(finding);
        if (!account) throw auth_error(400, "user-not-found");
        co_return std::move(*account);
      });
  co_return co_await std::move(pending_read);
}

// Checks all fields before the transaction starts, so one bad field leaves the whole profile
// unchanged. The claims must be verified ones, since their uid alone decides which account is
// written.
net::awaitable<std::pair<Account, std::string>> AuthService::update_profile(
    const nlohmann::json& claims, const nlohmann::json& fields) {
  // For {"displayName": null}, name is given but holds null and clears the display name, while
  // photo isn't given and the stored photo stays.
  std::optional<std::optional<std::string>> name, photo;  // outer: given; inner: null clears
  for (const auto& [key, value] : fields.items()) {
    if (key != "displayName" && key != "photoURL")
      throw CloudError(400, "auth/invalid-argument", "Unknown field \"" + key + "\".");
    if (!value.is_null() && !value.is_string())
      throw CloudError(400, "auth/invalid-argument", "\"" + key + "\" must be a string or null.");
    std::optional<std::string> text;
    if (value.is_string()) {
      text = key == "displayName" ? clean_display_name(value.get<std::string>())
                                  : checked_photo_url(value.get<std::string>());
      // A display name that is empty after cleaning counts as null and clears the field.
      if (text->empty()) text.reset();
    }
    (key == "displayName" ? name : photo) = text;
  }
  const auto uid = claims.value("sub", "");
  // The provider and sign-in time are carried over from the old token, so a profile change doesn't
  // pass for a new sign-in.
  const auto provider =
      claims.value("firebase", nlohmann::json::object()).value("sign_in_provider", "password");
  const auto auth_time = claims.value("auth_time", unix_now());
  using Updated = std::pair<Account, std::string>;
  auto pending_write = storage::in_transaction<Updated>(
      storage_, storage::Access::write,
      [this, &uid, &provider, auth_time, &name,
       &photo](storage::Session& db) -> net::awaitable<Updated> {
        auto finding = find_account(db, uid);
        auto account = co_await std::move(finding);
        if (!account) throw auth_error(400, "user-not-found");
        if (name) account->display_name = *name;
        if (photo) account->photo_url = *photo;
        auto saving = save_account(db, *account);
        co_await std::move(saving);
        auto token = tokens_.identity_token(*account, provider, auth_time);
        co_return Updated(std::move(*account), std::move(token));
      });
  co_return co_await std::move(pending_write);
}

// Works in separate steps rather than one transaction: check the age of the sign-in, read the
// account, remove its documents, and delete its row last.
net::awaitable<void> AuthService::delete_account(const nlohmann::json& claims) {
  // A missing time counts as 0, which is far in the past and leads to a refusal.
  const auto auth_time = claims.value("auth_time", std::int64_t{0});
  // With the default of 300 seconds, a sign-in at 1000 still allows deletion at 1300 but not at
  // 1301.
  if (unix_now() - auth_time > settings_.recent_login.count())
    throw auth_error(400, "requires-recent-login",
                     "This operation is sensitive and requires recent authentication. Log in "
                     "again before retrying this request.");
  const auto uid = claims.value("sub", "");
  auto pending_read = storage::in_transaction<std::optional<Account>>(
      storage_, storage::Access::read,
      [&uid](storage::Session& db) -> net::awaitable<std::optional<Account>> {
        auto finding = find_account(db, uid);
        co_return co_await std::move(finding);
      });
  const auto account = co_await std::move(pending_read);
  if (!account) throw auth_error(400, "user-not-found");
  // The public profile names the person, so it goes first, then everything
  // else the account owns: a client that stops half-way leaves nothing.
  if (account->public_slug) {
    std::vector<documents::Write> writes(1);
    writes[0].kind = documents::Write::Kind::remove;
    writes[0].target = documents::parse_document_path("publicProfiles/" + *account->public_slug);
    auto pending_commit_as_service = documents_.commit_as_service(std::move(writes));
    co_await std::move(pending_commit_as_service);
  }
  auto pending_purge = documents_.remove_account_documents(uid);
  co_await std::move(pending_purge);
  // The row goes last, so if an earlier step fails the account still exists, and a repeated call
  // finds it and its slug again.
  auto pending_write = storage::in_transaction<bool>(
      storage_, storage::Access::write, [&uid](storage::Session& db) -> net::awaitable<bool> {
        auto deleting = delete_account_row(db, uid);
        co_await std::move(deleting);
        co_return true;
      });
  co_await std::move(pending_write);
}

// Tells three cases apart: no header gives nullopt, a valid token gives its claims, and anything
// else throws. Callers decide for themselves whether a request without a header is acceptable.
std::optional<nlohmann::json> AuthService::claims_from_header(
    std::string_view authorization) const {
  if (authorization.empty()) return std::nullopt;
  constexpr std::string_view kScheme = "Bearer ";
  // The length test must come first, because std::equal reads as many characters from the header
  // as the scheme has, seven with the space. It also refuses a header that holds the scheme alone.
  // Letter case is ignored, so "bearer abc" passes.
  if (authorization.size() <= kScheme.size() ||
      !std::equal(kScheme.begin(), kScheme.end(), authorization.begin(),
                  [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
    throw unauthenticated();
  auto token = authorization.substr(kScheme.size());
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  auto claims = tokens_.verify_identity_token(token);
  if (!claims) throw unauthenticated();
  return std::move(claims.value());
}

// Passes on nullopt for a missing header and lets the exception for a bad token through.
std::optional<rules::Caller> AuthService::caller_from_header(std::string_view authorization) const {
  auto claims = claims_from_header(authorization);
  if (!claims) return std::nullopt;
  return tokens_.caller_from(*claims);
}

}  // namespace glimmet::cloud::auth
