#pragma once
// Moves one machine's data (SQLite in the data directory, with the signing
// key files beside it) into an empty PostgreSQL database, for a deployment
// that grows to several instances: accounts, documents with their versions,
// times and ordering keys, refresh tokens, quotas, reset links, desktop
// sign-in attempts, rate-limit rows, the signing keys and the commit counter.
// The SQLite side is only read, from one snapshot; PostgreSQL is written in
// one transaction, so a failure leaves it as it was.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace glimmet::cloud::storage {

// Refused before anything was written, with what to do instead.
class CopyRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CopySettings {
  std::filesystem::path data_dir;  // CLOUD_DATA_DIR
  std::string database_url;        // CLOUD_DATABASE_URL
};

struct CopiedTable {
  std::string table;
  std::int64_t rows = 0;
};

struct CopyReport {
  std::vector<CopiedTable> tables;
  std::int64_t commit_version = 0;
  std::chrono::steady_clock::duration took{};
  std::int64_t rows() const;
};

// `progress` hears of each table once it is written (not yet committed).
CopyReport copy_to_postgres(const CopySettings& settings,
                            const std::function<void(const CopiedTable&)>& progress = {});

}  // namespace glimmet::cloud::storage
