#pragma once
// The database the cloud's tests run on: SQLite in each data directory, or,
// when the run names a PostgreSQL cluster (CLOUD_TEST_POSTGRES: the folder
// where tests/support/postgres-cluster wrote its address; CTest sets it for
// the suite's second run), one schema of that cluster per data directory, so
// a test that restarts the service on the same data finds it again.

#include <filesystem>
#include <string>

#include "cloud/storage/storage.hpp"

namespace glimmet::cloud::testing {

bool on_postgres();
// CLOUD_DATABASE_URL for a service on `data_dir`: "" for SQLite.
std::string database_url_for(const std::filesystem::path& data_dir);
// The cluster's own address (its administrator's database).
std::string cluster_url();

// A statement run on a storage from a test thread, to look at what is stored.
storage::Rows stored_rows(storage::Storage& storage, const std::string& sql);

}  // namespace glimmet::cloud::testing
