/*
 * Decides which database a test service uses. When CLOUD_TEST_POSTGRES names a folder, the
 * cluster's address is read from the file "url" in it and each data folder gets a schema of its
 * own there; otherwise the address is empty. stored_rows reads through the storage layer, so it
 * works on whichever database was chosen.
 */
#include "cloud/tests/test_database.hpp"

#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "core/net/asio.hpp"
#include "core/sha256.hpp"

namespace glimmet::cloud::testing {
namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

void run_admin(const std::string& sql) {
  // PQfinish is needed even after a failed connection, so the owner is set before the status is
  // checked.
  std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectdb(cluster_url().c_str()), PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK)
    throw std::runtime_error("cannot reach the test cluster: " +
                             std::string(PQerrorMessage(conn.get())));
  std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn.get(), sql.c_str()), PQclear);
  const auto status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
    throw std::runtime_error("test cluster: " + std::string(PQerrorMessage(conn.get())));
}

}  // namespace

bool on_postgres() {
  const char* folder = std::getenv("CLOUD_TEST_POSTGRES");
  return folder && *folder;
}

std::string cluster_url() {
  const char* folder = std::getenv("CLOUD_TEST_POSTGRES");
  if (!folder || !*folder) return {};
  std::ifstream in(std::filesystem::path(folder) / "url");
  std::string url;
  std::getline(in, url);
  if (url.empty()) throw std::runtime_error("the test cluster has not written its address");
  return trimmed(url);
}

std::string database_url_for(const std::filesystem::path& data_dir) {
  if (!on_postgres()) return {};
  // The same folder gives the same schema, so a restarted service finds its data again. Hex digits
  // need no quoting in SQL, and 22 characters fit PostgreSQL's limit for names.
  const auto schema = "t_" + core::sha256_hex(data_dir.string()).substr(0, 20);
  run_admin("CREATE SCHEMA IF NOT EXISTS " + schema);
  return cluster_url() + "?options=-c%20search_path%3D" + schema;
}

storage::Rows stored_rows(storage::Storage& storage, const std::string& sql) {
  storage::Rows rows;
  storage::transact_now(storage, storage::Access::read,
                        [&](storage::Session& db) -> net::awaitable<void> {
                          auto running = db.run(sql, {});
                          rows = co_await std::move(running);
                        });
  return rows;
}

}  // namespace glimmet::cloud::testing
