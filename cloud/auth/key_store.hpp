#pragma once
// The service's RS256 signing keys: one PEM file per key in <data>/keys
// (mode 0600), or, when several instances share a database, rows of that
// database, so that every instance signs and verifies the same tokens. A new
// key is published some time before it signs anything, so verifiers that
// cache the key set (and the other instances, which read the keys again
// every minute) already hold it; an old key stays published until every
// token it signed has expired, so rotating never signs anyone out.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cloud/storage/storage.hpp"
#include "core/jwk.hpp"

namespace glimmet::cloud::auth {

struct KeyStoreSettings {
  std::chrono::seconds rotation_interval{30 * 24 * 3600};
  // How long a new key is published before it signs (the key set's max-age).
  std::chrono::seconds publish_ahead{300};
  // How long a retired key stays published: the longest token lifetime plus leeway.
  std::chrono::seconds keep_after_retirement{3600 + 300};
};

// A signing key as kept: its id, when it starts signing (unix seconds) and
// the private key in PEM.
struct StoredKey {
  std::string kid;
  std::int64_t active_from = 0;
  std::string pem;
};
// The keys of one machine's key folder, oldest first (files that are not
// keys of ours, or damaged, are left out); nothing is written.
std::vector<StoredKey> read_key_files(const std::filesystem::path& directory);

class KeyStore {
 public:
  using Clock = std::chrono::system_clock;

  KeyStore(std::filesystem::path directory, KeyStoreSettings settings);
  // Keys in a shared database: read (and the first one made) at once.
  KeyStore(storage::Storage& shared, KeyStoreSettings settings);

  // Shared keys: reads them again, adding the next key when one is due and
  // dropping retired ones (run every minute).
  net::awaitable<void> refresh();

  struct Signer {
    std::string kid;
    core::RsaPrivateKey key;
  };
  // The key to sign with now; rotates first when the current one is due.
  Signer signer();
  // Every published key as {"keys":[...]}.
  nlohmann::json jwks() const;
  // The published keys for verifying; shared, immutable.
  std::shared_ptr<const core::JwkSet> key_set() const;

  // Adds a key that starts signing after publish_ahead (blocking: not on a
  // server thread).
  void rotate();

 private:
  struct Entry {
    std::string kid;
    Clock::time_point active_from;
    core::RsaPrivateKey key;
  };
  void load();
  Entry make_key(Clock::time_point active_from) const;
  void add_key(Clock::time_point active_from);
  void retire_old(Clock::time_point now);
  void rebuild_key_set();

  // Shared keys: the database's rows, refreshed (and rotated) there.
  net::awaitable<void> refresh_in(storage::Session& db, bool force_new);
  void refresh_now(bool force_new);

  std::filesystem::path directory_;
  storage::Storage* shared_ = nullptr;
  KeyStoreSettings settings_;
  mutable std::mutex mutex_;
  std::vector<Entry> keys_;  // by active_from, oldest first
  std::shared_ptr<const core::JwkSet> key_set_;
  nlohmann::json jwks_;
};

}  // namespace glimmet::cloud::auth
