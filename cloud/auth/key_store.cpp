/*
 * Keeps the signing keys, decides when a new one takes over, and publishes their public halves.
 * Keys live either in a folder, where signer() rotates them as it is called, or in a shared
 * database, where refresh() does so inside a transaction. Both ways fill keys_, oldest first, and
 * rebuild_key_set then derives the JSON and the parsed set from it. mutex_ guards these three, so
 * they have to change together under one lock.
 */
#include "cloud/auth/key_store.hpp"

#include <fcntl.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/base64.hpp"

namespace glimmet::cloud::auth {
namespace {

std::int64_t to_unix(KeyStore::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// kid = "<unix seconds it starts signing>-<random>", so the file name alone
// tells when a key took over.
std::optional<std::int64_t> active_from_kid(std::string_view kid) {
  // The first dash is the separator, because the random part is base64url and may hold dashes
  // itself. "1700000000-a-b" gives 1700000000; "17x-a" is refused because parsing stops before the
  // dash.
  const auto dash = kid.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(kid.data(), kid.data() + dash, value);
  if (ec != std::errc{} || end != kid.data() + dash) return std::nullopt;
  return value;
}

void write_private_file(const std::filesystem::path& file, const std::string& text) {
  // O_EXCL refuses to write over an existing key, and passing the mode here means the file is
  // never open to other users, not even before the first byte is written.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create key file " + file.string());
  std::size_t written = 0;
  // write may take fewer bytes than it was offered, so the loop goes on from where it stopped.
  while (written < text.size()) {
    const auto n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write key file " + file.string());
    }
    written += static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

KeyStore::KeyStore(std::filesystem::path directory, KeyStoreSettings settings)
    : directory_(std::move(directory)), settings_(settings) {
  std::filesystem::create_directories(directory_);
  std::filesystem::permissions(directory_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  std::lock_guard lock(mutex_);
  load();
  if (keys_.empty()) add_key(Clock::now());  // nothing signed yet: start at once
  rebuild_key_set();
}

std::vector<StoredKey> read_key_files(const std::filesystem::path& directory) {
  std::vector<StoredKey> keys;
  // With an error code, a folder that cannot be opened reads as one without keys instead of
  // throwing.
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(directory, missing)) {
    if (entry.path().extension() != ".pem") continue;
    const auto kid = entry.path().stem().string();
    const auto active = active_from_kid(kid);
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    if (!active || !core::RsaPrivateKey::from_pem(text.str())) continue;  // not ours, or damaged
    keys.push_back({kid, *active, text.str()});
  }
  // A directory is listed in no particular order, while the rest of the class takes the last key
  // as the newest.
  std::sort(keys.begin(), keys.end(),
            [](const StoredKey& a, const StoredKey& b) { return a.active_from < b.active_from; });
  return keys;
}

void KeyStore::load() {
  // read_key_files has already dropped every file that does not parse, so the second from_pem has
  // a value to dereference.
  for (const auto& stored : read_key_files(directory_))
    keys_.push_back({stored.kid, Clock::time_point(std::chrono::seconds(stored.active_from)),
                     *core::RsaPrivateKey::from_pem(stored.pem)});
}

KeyStore::Entry KeyStore::make_key(Clock::time_point active_from) const {
  // The random part keeps two keys that start in the same second from sharing an id, and so a file
  // name or row.
  unsigned char random[8];
  if (RAND_bytes(random, sizeof random) != 1) throw std::runtime_error("no random bytes");
  const auto kid = std::to_string(to_unix(active_from)) + "-" +
                   core::base64url_encode(std::string_view(reinterpret_cast<char*>(random), 8));
  return {kid, active_from, core::RsaPrivateKey::generate(2048)};
}

// The caller holds mutex_ and calls rebuild_key_set afterwards. The file is written before the key
// joins keys_, so a key that could not be stored never signs. Appending keeps the order because a
// new key starts later than those already held.
void KeyStore::add_key(Clock::time_point active_from) {
  auto entry = make_key(active_from);
  write_private_file(directory_ / (entry.kid + ".pem"), entry.key.to_pem());
  keys_.push_back(std::move(entry));
}

KeyStore::KeyStore(storage::Storage& shared, KeyStoreSettings settings)
    : shared_(&shared), settings_(settings) {
  refresh_now(false);
}

void KeyStore::refresh_now(bool force_new) {
  storage::transact_now(*shared_, storage::Access::write,
                        [this, force_new](storage::Session& db) -> net::awaitable<void> {
                          auto refreshing = refresh_in(db, force_new);
                          co_await std::move(refreshing);
                        });
}

// The lambda is a coroutine that reads its captures through the closure object, so it is kept in a
// named local that lives until the await is over.
net::awaitable<void> KeyStore::refresh() {
  auto work = [this](storage::Session& db) -> net::awaitable<void> {
    auto refreshing = refresh_in(db, false);
    co_await std::move(refreshing);
  };
  auto pending = shared_->transact(storage::Access::write, work);
  co_await std::move(pending);
}

net::awaitable<void> KeyStore::refresh_in(storage::Session& db, bool force_new) {
  // One instance at a time decides whether a key is due.
  auto locking = db.run("SELECT pg_advisory_xact_lock(7261539003)", {});
  co_await std::move(locking);
  auto reading = db.run("SELECT kid, active_from, pem FROM signing_keys ORDER BY active_from", {});
  const auto rows = co_await std::move(reading);
  std::vector<Entry> stored;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    // A skipped row is also not counted below: if no row can be read, a new key is made that signs
    // at once.
    auto key = core::RsaPrivateKey::from_pem(rows.text(r, 2));
    if (!key) continue;  // damaged: never sign with it
    stored.push_back(
        {rows.text(r, 0), Clock::time_point(std::chrono::seconds(rows.integer(r, 1))), *key});
  }
  const auto now = Clock::now();
  std::optional<Entry> added;
  if (stored.empty()) {
    added = make_key(now);  // nothing signed yet: start at once
  } else if (force_new || (stored.back().active_from <= now &&
                           now - stored.back().active_from > settings_.rotation_interval)) {
    added = make_key(now + settings_.publish_ahead);
  }
  if (added) {
    auto inserting = db.run("INSERT INTO signing_keys(kid, active_from, pem) VALUES (?1, ?2, ?3)",
                            {added->kid, to_unix(added->active_from), added->key.to_pem()});
    co_await std::move(inserting);
    stored.push_back(*added);
  }
  // A key is done once a newer key has signed for longer than any token lives.
  std::vector<Entry> kept;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    // The last key has no successor and is never dropped, so the list cannot become empty. With
    // the defaults, if the next key started at 1000, this one stays through 4900 and goes after
    // that.
    const bool superseded = i + 1 < stored.size() && stored[i + 1].active_from <= now &&
                            now - stored[i + 1].active_from > settings_.keep_after_retirement;
    if (superseded) {
      auto dropping = db.run("DELETE FROM signing_keys WHERE kid = ?1", {stored[i].kid});
      co_await std::move(dropping);
    } else {
      kept.push_back(stored[i]);
    }
  }
  // Taken only after the last co_await, so no lock is held while the coroutine is suspended; until
  // then signers go on with the old list.
  std::lock_guard lock(mutex_);
  keys_ = std::move(kept);
  rebuild_key_set();
}

// Folder counterpart of the clean-up in refresh_in. The caller holds mutex_ and must rebuild the
// key set if anything was dropped.
void KeyStore::retire_old(Clock::time_point now) {
  // A key is done once a newer key has signed for longer than any token lives.
  std::vector<Entry> kept;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const bool superseded = i + 1 < keys_.size() && keys_[i + 1].active_from <= now &&
                            now - keys_[i + 1].active_from > settings_.keep_after_retirement;
    if (superseded) {
      std::error_code ignored;
      // A file that cannot be removed does no more than come back at the next start, where it is
      // retired again.
      std::filesystem::remove(directory_ / (keys_[i].kid + ".pem"), ignored);
    } else {
      kept.push_back(keys_[i]);
    }
  }
  keys_ = std::move(kept);
}

void KeyStore::rebuild_key_set() {
  nlohmann::json keys = nlohmann::json::array();
  for (const auto& entry : keys_) keys.push_back(entry.key.public_jwk(entry.kid));
  jwks_ = {{"keys", keys}};
  // A new object replaces the old one instead of being changed in place, so a verifier still
  // holding the earlier pointer keeps a complete set.
  key_set_ = std::make_shared<const core::JwkSet>(*core::JwkSet::parse(jwks_));
}

KeyStore::Signer KeyStore::signer() {
  std::lock_guard lock(mutex_);
  const auto now = Clock::now();
  // add_key may move the elements of keys_, so this reference must not be used after that call.
  const auto& newest = keys_.back();
  if (shared_) {
    // Rotation happens in refresh(), for every instance at once.
  } else if (newest.active_from <= now && now - newest.active_from > settings_.rotation_interval) {
    add_key(now + settings_.publish_ahead);
    retire_old(now);
    rebuild_key_set();
  } else if (keys_.size() > 1) {
    const auto before = keys_.size();
    retire_old(now);
    if (keys_.size() != before) rebuild_key_set();
  }
  // The newest key that has been published long enough.
  for (auto it = keys_.rbegin(); it != keys_.rend(); ++it)
    if (it->active_from <= now) return {it->kid, it->key};
  // Reached only when no key has started yet, for example after the clock was set back; the key
  // that starts soonest then signs.
  return {keys_.front().kid, keys_.front().key};
}

nlohmann::json KeyStore::jwks() const {
  std::lock_guard lock(mutex_);
  return jwks_;
}

std::shared_ptr<const core::JwkSet> KeyStore::key_set() const {
  std::lock_guard lock(mutex_);
  return key_set_;
}

void KeyStore::rotate() {
  // Must come before the lock: refresh_in takes mutex_ itself, and a std::mutex cannot be locked
  // twice by one thread.
  if (shared_) return refresh_now(true);
  std::lock_guard lock(mutex_);
  add_key(Clock::now() + settings_.publish_ahead);
  rebuild_key_set();
}

}  // namespace glimmet::cloud::auth
