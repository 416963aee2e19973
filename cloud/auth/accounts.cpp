/*
 * Reads and writes account and refresh-token rows on a session the caller supplies; nothing here
 * begins or commits a transaction. The account lookups share one query helper, which pairs a fixed
 * column list with the reader that picks columns by position. Insert and update share one value
 * list, whose order fixes placeholders ?1 to ?10, and each appends its own timestamps after it. A
 * change to the columns therefore has to be made in the list, the reader, the shared values and
 * both statements together.
 */
#include "cloud/auth/accounts.hpp"

#include "cloud/documents/paths.hpp"

namespace glimmet::cloud::auth {
namespace {

// The order here is the index order in read_one, 0 for uid to 11 for last_sign_in_at. The trailing
// space separates the table name from the WHERE clause appended by find_where.
constexpr const char* kColumns =
    "SELECT uid, email, email_verified, anonymous, display_name, photo_url, providers, "
    "google_sub, public_slug, password_hash, created_at, last_sign_in_at FROM accounts ";

// Looks at row 0 only, so the WHERE clause is expected to match at most one account. No rows gives
// nullopt.
std::optional<Account> read_one(const storage::Rows& rows) {
  if (rows.empty()) return std::nullopt;
  Account a;
  a.uid = rows.text(0, 0);
  a.email = rows.optional_text(0, 1);
  a.email_verified = rows.integer(0, 2) != 0;
  a.anonymous = rows.integer(0, 3) != 0;
  a.display_name = rows.optional_text(0, 4);
  a.photo_url = rows.optional_text(0, 5);
  // The list is stored as JSON text, as fields_of writes it, for example
  // ["password","google.com"]. Text that is not valid JSON makes parse throw.
  a.providers = nlohmann::json::parse(rows.text(0, 6)).get<std::vector<std::string>>();
  a.google_sub = rows.optional_text(0, 7);
  a.public_slug = rows.optional_text(0, 8);
  a.password_hash = rows.optional_text(0, 9);
  a.created_at = rows.integer(0, 10);
  a.last_sign_in_at = rows.integer(0, 11);
  return a;
}

// The clause is joined into the SQL as it stands, so it must be constant text with a single ?1;
// the caller's value travels only as a bound parameter.
net::awaitable<std::optional<Account>> find_where(storage::Session& db, const char* where,
                                                  std::string value_in) {
  const auto value = std::move(value_in);
  auto pending = db.run(std::string(kColumns) + where, {value});
  co_return read_one(co_await std::move(pending));
}

// An absent field is stored as NULL, not as an empty string, which keeps the two apart when the
// row is read back.
storage::Value nullable(const std::optional<std::string>& text) {
  return text ? storage::Value(*text) : storage::Value(nullptr);
}

// The fields an insert and an update both write: the uid as ?1, the rest as
// ?2 to ?10.
storage::Values fields_of(const Account& a) {
  // created_at is left out because only an insert writes it. Whatever a caller appends starts at
  // ?11.
  return {a.uid,
          nullable(a.email),
          std::int64_t{a.email_verified ? 1 : 0},
          std::int64_t{a.anonymous ? 1 : 0},
          nullable(a.display_name),
          nullable(a.photo_url),
          nlohmann::json(a.providers).dump(),
          nullable(a.google_sub),
          nullable(a.public_slug),
          nullable(a.password_hash)};
}

}  // namespace

// The password hash and public slug are left out, and the Google subject appears only as the uid
// of the google.com entry. Missing optional fields are sent as null, not dropped.
nlohmann::json Account::to_json() const {
  auto nullable = [](const std::optional<std::string>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
  };
  nlohmann::json provider_data = nlohmann::json::array();
  for (const auto& provider : providers) {
    // A custom-token sign-in has no entry in providerData, so an account with only that provider
    // gets an empty array.
    if (provider == "custom") continue;
    provider_data.push_back(
        {{"providerId", provider},
         {"uid", provider == "google.com" && google_sub ? *google_sub : email.value_or(uid)},
         {"displayName", nullable(display_name)},
         {"email", nullable(email)},
         {"photoURL", nullable(photo_url)}});
  }
  return {{"uid", uid},
          {"email", nullable(email)},
          {"emailVerified", email_verified},
          {"isAnonymous", anonymous},
          {"displayName", nullable(display_name)},
          {"photoURL", nullable(photo_url)},
          {"tenantId", nullptr},
          {"providerData", provider_data},
          {"createdAt", created_at},
          {"lastSignInAt", last_sign_in_at}};
}

net::awaitable<std::optional<Account>> find_account(storage::Session& db, std::string uid) {
  return find_where(db, "WHERE uid = ?1", std::move(uid));
}
// The address is bound as given, with no trimming or change of case here, so callers must pass it
// in the form in which it was stored.
net::awaitable<std::optional<Account>> find_account_by_email(storage::Session& db,
                                                             std::string email) {
  return find_where(db, "WHERE email = ?1", std::move(email));
}
net::awaitable<std::optional<Account>> find_account_by_google(storage::Session& db,
                                                              std::string sub) {
  return find_where(db, "WHERE google_sub = ?1", std::move(sub));
}

// The two timestamps become ?11 and ?12, so created_at must be appended first.
net::awaitable<void> insert_account(storage::Session& db, Account account) {
  const auto a = std::move(account);
  auto values = fields_of(a);
  values.emplace_back(a.created_at);
  values.emplace_back(a.last_sign_in_at);
  auto pending = db.run(
      "INSERT INTO accounts(uid, email, email_verified, anonymous, display_name, photo_url, "
      "providers, google_sub, public_slug, password_hash, created_at, last_sign_in_at) VALUES "
      "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
      std::move(values));
  co_await std::move(pending);
}

// Here ?11 is last_sign_in_at, unlike in the insert, and created_at keeps its stored value. Every
// other column is overwritten, so start from an account that was read in full: a field left unset
// becomes NULL. A uid with no row changes nothing and raises no error here.
net::awaitable<void> save_account(storage::Session& db, Account account) {
  const auto a = std::move(account);
  auto values = fields_of(a);
  values.emplace_back(a.last_sign_in_at);
  auto pending = db.run(
      "UPDATE accounts SET email = ?2, email_verified = ?3, anonymous = ?4, display_name = ?5, "
      "photo_url = ?6, providers = ?7, google_sub = ?8, public_slug = ?9, password_hash = ?10, "
      "last_sign_in_at = ?11 WHERE uid = ?1",
      std::move(values));
  co_await std::move(pending);
}

// The account row goes last, after the rows that refer to its uid. These are four separate
// statements, so only the caller's transaction makes them take effect together.
net::awaitable<void> delete_account_row(storage::Session& db, std::string uid_in) {
  const auto uid = std::move(uid_in);
  for (const char* sql :
       {"DELETE FROM refresh_tokens WHERE uid = ?1", "DELETE FROM write_quota WHERE uid = ?1",
        "DELETE FROM password_resets WHERE uid = ?1", "DELETE FROM accounts WHERE uid = ?1"}) {
    auto pending = db.run(sql, {uid});
    co_await std::move(pending);
  }
}

// created_at is when this token was stored, while auth_time is carried over from the grant and may
// be earlier.
net::awaitable<void> store_refresh_token(storage::Session& db, std::string token_hash_in,
                                         RefreshGrant grant_in, std::int64_t now_in) {
  const auto token_hash = std::move(token_hash_in);
  const auto grant = std::move(grant_in);
  const auto now = now_in;
  auto pending = db.run(
      "INSERT INTO refresh_tokens(token_hash, uid, created_at, auth_time, sign_in_provider) "
      "VALUES (?1, ?2, ?3, ?4, ?5)",
      {token_hash, grant.uid, now, grant.auth_time, grant.provider});
  co_await std::move(pending);
}

// Neither consumes the token nor checks its age, and created_at is not returned.
net::awaitable<std::optional<RefreshGrant>> find_refresh_token(storage::Session& db,
                                                               std::string token_hash_in) {
  const auto token_hash = std::move(token_hash_in);
  auto pending =
      db.run("SELECT uid, auth_time, sign_in_provider FROM refresh_tokens WHERE token_hash = ?1",
             {token_hash});
  const auto rows = co_await std::move(pending);
  if (rows.empty()) co_return std::nullopt;
  co_return RefreshGrant{rows.text(0, 0), rows.integer(0, 1), rows.text(0, 2)};
}

net::awaitable<void> revoke_refresh_token(storage::Session& db, std::string token_hash_in) {
  const auto token_hash = std::move(token_hash_in);
  auto pending = db.run("DELETE FROM refresh_tokens WHERE token_hash = ?1", {token_hash});
  co_await std::move(pending);
}

// One whole document id plus the first 8 characters of a second; the promised 28 characters rely
// on a document id being 20 long.
std::string generate_uid() {
  return documents::generate_document_id() + documents::generate_document_id().substr(0, 8);
}

}  // namespace glimmet::cloud::auth
