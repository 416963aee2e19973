/*
 * Holds the schema steps for both databases as fixed lists, oldest first, handed out as spans to
 * be applied in order. The two lists number their versions separately: SQLite gets rate_events at
 * version 2, while PostgreSQL has that table inside version 1, so a version number means nothing
 * without its database. A later schema change belongs in a new entry at the end of the list
 * concerned, because a database that has recorded a version does not run it again.
 */
#include "cloud/storage/migrations.hpp"

#include <array>

namespace glimmet::cloud::storage {

// A database recorded at version 1 needs only entry 2. Its CREATE statements have no IF NOT
// EXISTS, so running the entry twice would fail on the existing table.
std::span<const Migration> sqlite_migrations() {
  static constexpr std::array kMigrations = {
      // The tables of the first release (sqlite_schema.cpp creates them).
      Migration{1, ""},
      // Attempts counted per key (sign-in failures, reset requests).
      Migration{2, R"sql(
CREATE TABLE rate_events (key TEXT NOT NULL, at_ms INTEGER NOT NULL);
CREATE INDEX rate_events_by_key ON rate_events(key, at_ms);
CREATE INDEX rate_events_by_time ON rate_events(at_ms);
)sql"},
  };
  // The span owns nothing: it stays valid after the return only because the array is static.
  return kMigrations;
}

// The documents times are BIGINT because PostgreSQL's INTEGER has 32 bits, too few for nanoseconds
// since the epoch, whereas SQLite's INTEGER holds 64. A documents row must exist before its
// document_keys rows, and deleting it removes them by cascade. refresh_tokens, write_quota and
// password_resets have no foreign key to accounts, so deleting an account leaves their rows until
// another statement removes them.
std::span<const Migration> postgres_migrations() {
  // One string holds many statements, so it needs a call that accepts several, as
  // PgConnection::execute does; PgConnection::query prepares its text, and PostgreSQL prepares one
  // statement at a time.
  static constexpr std::array kMigrations = {
      Migration{1, R"sql(
CREATE TABLE meta (key TEXT PRIMARY KEY, value BIGINT NOT NULL);
INSERT INTO meta(key, value) VALUES ('commit_version', 0), ('commit_time', 0);

-- One row per document; paths compare byte by byte. Times are nanoseconds
-- since the epoch; version is the commit that last wrote the row.
CREATE TABLE documents (
  path TEXT COLLATE "C" PRIMARY KEY,
  parent TEXT COLLATE "C" NOT NULL,
  data TEXT NOT NULL,
  create_time BIGINT NOT NULL,
  update_time BIGINT NOT NULL,
  version BIGINT NOT NULL,
  creator TEXT
);
CREATE INDEX documents_by_parent ON documents(parent, path);

-- The composite indexes of the product's queries: for each document of an
-- indexed collection, its filter fields' ordering keys (eq) and its ordering
-- field's key (ord, null when it lacks the field).
CREATE TABLE document_keys (
  shape TEXT NOT NULL,
  path TEXT COLLATE "C" NOT NULL REFERENCES documents(path) ON DELETE CASCADE,
  eq BYTEA NOT NULL,
  ord BYTEA,
  PRIMARY KEY (shape, path)
);
CREATE INDEX document_keys_by_order ON document_keys(shape, eq, ord, path);
CREATE INDEX document_keys_by_path ON document_keys(path);

-- What each commit touched, for the other instances' live queries.
CREATE TABLE commit_log (version BIGINT PRIMARY KEY, keys TEXT NOT NULL);

CREATE TABLE accounts (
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
  created_at BIGINT NOT NULL,
  last_sign_in_at BIGINT NOT NULL
);
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  auth_time BIGINT NOT NULL,
  sign_in_provider TEXT NOT NULL
);
CREATE INDEX refresh_tokens_by_uid ON refresh_tokens(uid);
CREATE TABLE write_quota (
  uid TEXT NOT NULL,
  day BIGINT NOT NULL,
  writes BIGINT NOT NULL,
  PRIMARY KEY (uid, day)
);
CREATE TABLE password_resets (
  code_hash TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE INDEX password_resets_by_uid ON password_resets(uid);
CREATE TABLE desktop_auth_attempts (
  id TEXT PRIMARY KEY,
  pkce_challenge TEXT NOT NULL,
  nonce TEXT NOT NULL,
  redirect_uri TEXT NOT NULL,
  expires_at BIGINT NOT NULL,
  used INTEGER NOT NULL DEFAULT 0,
  purpose TEXT NOT NULL DEFAULT 'sign-in'
);
CREATE TABLE rate_events (key TEXT NOT NULL, at_ms BIGINT NOT NULL);
CREATE INDEX rate_events_by_key ON rate_events(key, at_ms);
CREATE INDEX rate_events_by_time ON rate_events(at_ms);

-- Failed sign-ins per client address (and the addresses that failed on an
-- account, freed when its owner resets the password).
CREATE TABLE sign_in_backoff (
  key TEXT PRIMARY KEY,
  failures BIGINT NOT NULL,
  last_failure_ms BIGINT NOT NULL,
  blocked_until_ms BIGINT NOT NULL
);
CREATE INDEX sign_in_backoff_by_time ON sign_in_backoff(last_failure_ms);
CREATE TABLE sign_in_backoff_accounts (
  account TEXT NOT NULL,
  key TEXT NOT NULL,
  at_ms BIGINT NOT NULL,
  PRIMARY KEY (account, key)
);
CREATE INDEX sign_in_backoff_accounts_by_time ON sign_in_backoff_accounts(at_ms);

-- Signing keys every instance signs and verifies with (kid, when it starts
-- signing, the private key).
CREATE TABLE signing_keys (kid TEXT PRIMARY KEY, active_from BIGINT NOT NULL, pem TEXT NOT NULL);
)sql"},
  };
  return kMigrations;
}

}  // namespace glimmet::cloud::storage
