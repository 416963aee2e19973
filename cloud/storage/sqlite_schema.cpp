/*
 * Brings a SQLite database up to the newest migration. apply_schema reads the highest version
 * recorded in schema_migrations, then runs the later entries of sqlite_migrations() in list order.
 * Each migration shares a transaction with the row that records it, so a start that fails halfway
 * repeats just the step that did not commit. Version 1 is built by code here, because it has to
 * cope with tables that exist already; the others are plain SQL text.
 */
#include "cloud/storage/sqlite_schema.hpp"

#include "cloud/storage/migrations.hpp"

namespace glimmet::cloud::storage {
namespace {

// Data directories made before migrations were counted hold the tables of
// the first one already: it only creates what is missing.
void first_schema(Connection& writer) {
  // IF NOT EXISTS leaves an existing table as it is, even when its columns differ, and OR IGNORE
  // keeps counters that have already advanced. order_key is not built into SQLite, so the
  // connection must have it registered before the indexes over it can be created.
  writer.exec(R"sql(
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
INSERT OR IGNORE INTO meta(key, value) VALUES ('commit_version', 0), ('commit_time', 0);

-- One row per document. Times are nanoseconds since the epoch; version is the
-- commit that last wrote the row; creator is the account that created it.
CREATE TABLE IF NOT EXISTS documents (
  path TEXT NOT NULL UNIQUE,
  parent TEXT NOT NULL,
  data TEXT NOT NULL,
  create_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  version INTEGER NOT NULL,
  creator TEXT
);
CREATE INDEX IF NOT EXISTS documents_by_parent ON documents(parent, path);
-- The conversation list: one account's chats, newest first.
CREATE INDEX IF NOT EXISTS chats_by_user_updated ON documents(
  order_key(data, 'userId'), order_key(data, 'updatedAt'), path) WHERE parent = 'chats';
-- The reason step of a vote: the newest bad vote of a persona in a chat.
CREATE INDEX IF NOT EXISTS feedback_by_vote ON documents(
  order_key(data, 'chatId'), order_key(data, 'persona'), order_key(data, 'feedbackType'),
  order_key(data, 'timestamp'), path) WHERE parent = 'feedback';
-- The feedback dashboard: every record, newest first.
CREATE INDEX IF NOT EXISTS feedback_by_time ON documents(order_key(data, 'timestamp'), path)
  WHERE parent = 'feedback';

CREATE TABLE IF NOT EXISTS accounts (
  uid TEXT PRIMARY KEY,
  email TEXT UNIQUE,
  email_verified INTEGER NOT NULL DEFAULT 0,
  password_hash TEXT,
  google_sub TEXT UNIQUE,
  anonymous INTEGER NOT NULL DEFAULT 0,
  display_name TEXT,
  photo_url TEXT,
  providers TEXT NOT NULL DEFAULT '[]',
  public_slug TEXT UNIQUE,
  created_at INTEGER NOT NULL,
  last_sign_in_at INTEGER NOT NULL
);

-- Refresh tokens by their SHA-256; the token itself is never stored.
CREATE TABLE IF NOT EXISTS refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  auth_time INTEGER NOT NULL,
  sign_in_provider TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS refresh_tokens_by_uid ON refresh_tokens(uid);

CREATE TABLE IF NOT EXISTS write_quota (
  uid TEXT NOT NULL,
  day INTEGER NOT NULL,
  writes INTEGER NOT NULL,
  PRIMARY KEY (uid, day)
);

-- Password reset links by the SHA-256 of their code; one per account.
CREATE TABLE IF NOT EXISTS password_resets (
  code_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS password_resets_by_uid ON password_resets(uid);

CREATE TABLE IF NOT EXISTS desktop_auth_attempts (
  id TEXT PRIMARY KEY,
  pkce_challenge TEXT NOT NULL,
  nonce TEXT NOT NULL,
  redirect_uri TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0,
  purpose TEXT NOT NULL DEFAULT 'sign-in'
);

-- Browser Google sign-ins in flight (state -> verifier) and finished redirect
-- sign-ins waiting for the page to collect them.
CREATE TABLE IF NOT EXISTS web_auth_flows (
  state TEXT PRIMARY KEY,
  pkce_verifier TEXT NOT NULL,
  nonce TEXT NOT NULL,
  mode TEXT NOT NULL,
  return_to TEXT NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS web_auth_results (
  id_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  is_new_user INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
)sql");
  // Data directories made before attempts had a purpose: every old one was a sign-in.
  bool has_purpose = false;
  // table_info gives one row per column, with the name at index 1. The loop reads to the last row,
  // so this statement has finished before the table is altered.
  auto columns = writer.prepare("PRAGMA table_info(desktop_auth_attempts)");
  while (columns.step()) has_purpose = has_purpose || columns.text(1) == "purpose";
  // SQLite has no ADD COLUMN IF NOT EXISTS: without the check, a table just created above would
  // fail with a duplicate column. A NOT NULL column added to existing rows needs the default.
  if (!has_purpose)
    writer.exec(
        "ALTER TABLE desktop_auth_attempts ADD COLUMN purpose TEXT NOT NULL DEFAULT 'sign-in'");
}

// Runs inside the caller's transaction. The temporary string lives until exec returns, which keeps
// its c_str() pointer valid for the call.
void apply(Connection& writer, const Migration& migration) {
  if (migration.version == 1)
    first_schema(writer);
  else
    writer.exec(std::string(migration.sql).c_str());
}

}  // namespace

void apply_schema(Connection& writer) {
  // This table cannot be part of a migration, since the version is read from it before the first
  // one runs.
  writer.exec(
      "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
      "applied_at INTEGER NOT NULL)");
  // Zero means that version 1 has still to run, for a new file as well as for tables older than
  // the count.
  std::int64_t applied = 0;
  {
    // max() over no rows is null, hence the coalesce. The inner block ends this read before a
    // transaction opens.
    auto statement = writer.prepare("SELECT coalesce(max(version), 0) FROM schema_migrations");
    if (statement.step()) applied = statement.integer(0);
  }
  for (const auto& migration : sqlite_migrations()) {
    // With 3 recorded and a list of 1 to 5, only 4 and 5 run.
    if (migration.version <= applied) continue;
    Transaction transaction(writer, true);
    apply(writer, migration);
    writer.prepare("INSERT INTO schema_migrations(version, applied_at) VALUES (?1, unixepoch())")
        .bind(1, migration.version)
        .run();
    transaction.commit();
  }
}

}  // namespace glimmet::cloud::storage
