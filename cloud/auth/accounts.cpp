#include "cloud/auth/accounts.hpp"

#include "cloud/documents/paths.hpp"

namespace glimmet::cloud::auth {
namespace {

constexpr const char* kColumns =
    "SELECT uid, email, email_verified, anonymous, display_name, photo_url, providers, "
    "google_sub, public_slug, password_hash, created_at, last_sign_in_at FROM accounts ";

std::optional<Account> read_one(storage::Statement& statement) {
  if (!statement.step()) return std::nullopt;
  Account a;
  a.uid = std::string(statement.text(0));
  a.email = statement.optional_text(1);
  a.email_verified = statement.integer(2) != 0;
  a.anonymous = statement.integer(3) != 0;
  a.display_name = statement.optional_text(4);
  a.photo_url = statement.optional_text(5);
  a.providers = nlohmann::json::parse(statement.text(6)).get<std::vector<std::string>>();
  a.google_sub = statement.optional_text(7);
  a.public_slug = statement.optional_text(8);
  a.password_hash = statement.optional_text(9);
  a.created_at = statement.integer(10);
  a.last_sign_in_at = statement.integer(11);
  return a;
}

std::optional<Account> find_where(storage::Connection& db, const char* where,
                                  const std::string& value) {
  auto statement = db.prepare(std::string(kColumns) + where);
  statement.bind(1, value);
  return read_one(statement);
}

// The fields an insert and an update both write: the uid as ?1, the rest as
// ?2 to ?10.
storage::Statement& bind_fields(storage::Statement& statement, const Account& a) {
  return statement.bind(1, a.uid)
      .bind(2, a.email)
      .bind(3, a.email_verified ? 1 : 0)
      .bind(4, a.anonymous ? 1 : 0)
      .bind(5, a.display_name)
      .bind(6, a.photo_url)
      .bind(7, nlohmann::json(a.providers).dump())
      .bind(8, a.google_sub)
      .bind(9, a.public_slug)
      .bind(10, a.password_hash);
}

}  // namespace

nlohmann::json Account::to_json() const {
  auto nullable = [](const std::optional<std::string>& v) {
    return v ? nlohmann::json(*v) : nlohmann::json(nullptr);
  };
  nlohmann::json provider_data = nlohmann::json::array();
  for (const auto& provider : providers) {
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

std::optional<Account> find_account(storage::Connection& db, const std::string& uid) {
  return find_where(db, "WHERE uid = ?1", uid);
}
std::optional<Account> find_account_by_email(storage::Connection& db, const std::string& email) {
  return find_where(db, "WHERE email = ?1", email);
}
std::optional<Account> find_account_by_google(storage::Connection& db, const std::string& sub) {
  return find_where(db, "WHERE google_sub = ?1", sub);
}

void insert_account(storage::Connection& db, const Account& a) {
  auto statement = db.prepare(
      "INSERT INTO accounts(uid, email, email_verified, anonymous, display_name, photo_url, "
      "providers, google_sub, public_slug, password_hash, created_at, last_sign_in_at) VALUES "
      "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  bind_fields(statement, a).bind(11, a.created_at).bind(12, a.last_sign_in_at).run();
}

void save_account(storage::Connection& db, const Account& a) {
  auto statement = db.prepare(
      "UPDATE accounts SET email = ?2, email_verified = ?3, anonymous = ?4, display_name = ?5, "
      "photo_url = ?6, providers = ?7, google_sub = ?8, public_slug = ?9, password_hash = ?10, "
      "last_sign_in_at = ?11 WHERE uid = ?1");
  bind_fields(statement, a).bind(11, a.last_sign_in_at).run();
}

void delete_account_row(storage::Connection& db, const std::string& uid) {
  db.prepare("DELETE FROM refresh_tokens WHERE uid = ?1").bind(1, uid).run();
  db.prepare("DELETE FROM write_quota WHERE uid = ?1").bind(1, uid).run();
  db.prepare("DELETE FROM password_resets WHERE uid = ?1").bind(1, uid).run();
  db.prepare("DELETE FROM accounts WHERE uid = ?1").bind(1, uid).run();
}

void store_refresh_token(storage::Connection& db, const std::string& token_hash,
                         const RefreshGrant& grant, std::int64_t now) {
  db.prepare(
        "INSERT INTO refresh_tokens(token_hash, uid, created_at, auth_time, sign_in_provider) "
        "VALUES (?1, ?2, ?3, ?4, ?5)")
      .bind(1, token_hash)
      .bind(2, grant.uid)
      .bind(3, now)
      .bind(4, grant.auth_time)
      .bind(5, grant.provider)
      .run();
}

std::optional<RefreshGrant> find_refresh_token(storage::Connection& db,
                                               const std::string& token_hash) {
  auto statement = db.prepare(
      "SELECT uid, auth_time, sign_in_provider FROM refresh_tokens WHERE token_hash = ?1");
  statement.bind(1, token_hash);
  if (!statement.step()) return std::nullopt;
  return RefreshGrant{std::string(statement.text(0)), statement.integer(1),
                      std::string(statement.text(2))};
}

void revoke_refresh_token(storage::Connection& db, const std::string& token_hash) {
  db.prepare("DELETE FROM refresh_tokens WHERE token_hash = ?1").bind(1, token_hash).run();
}

std::string generate_uid() {
  return documents::generate_document_id() + documents::generate_document_id().substr(0, 8);
}

}  // namespace glimmet::cloud::auth
