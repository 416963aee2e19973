/*
 * Reads text cells as strings or integers, runs a storage coroutine to its end on the calling
 * thread, and picks PostgreSQL or SQLite by the database address.
 */
#include "cloud/storage/storage.hpp"

#include <charconv>

#include "cloud/storage/postgres/pg_database.hpp"
#include "cloud/storage/sqlite_database.hpp"

namespace glimmet::cloud::storage {

const std::string& Rows::text(std::size_t row, std::size_t column) const {
  // Static, so the reference returned for a null cell stays valid after the call.
  static const std::string empty;
  const auto& cell = rows_[row][column];
  return cell ? *cell : empty;
}

std::int64_t Rows::integer(std::size_t row, std::size_t column) const {
  const auto& cell = rows_[row][column];
  if (!cell) return 0;
  std::int64_t value = 0;
  // The parse result is not checked: "12ab" gives 12, and text without a leading number gives 0.
  std::from_chars(cell->data(), cell->data() + cell->size(), value);
  return value;
}

void transact_now(Storage& storage, Access access, Work work) {
  // A loop of its own, so run() returns once the coroutine is done; its exception is kept and
  // rethrown to the caller.
  net::asio::io_context here;
  std::exception_ptr failure;
  net::asio::co_spawn(here, storage.transact(access, std::move(work)),
                      [&failure](std::exception_ptr error) { failure = error; });
  here.run();
  if (failure) std::rethrow_exception(failure);
}

std::unique_ptr<Storage> open_storage(const StorageSettings& settings) {
  const auto& url = settings.database_url;
  if (url.starts_with("postgresql://") || url.starts_with("postgres://"))
    return std::make_unique<postgres::PgDatabase>(url, settings.connections, settings.read_timeout);
  if (!url.empty())
    throw std::invalid_argument("CLOUD_DATABASE_URL must be a postgresql:// address");
  return std::make_unique<SqliteDatabase>(settings.data_dir, settings.readers,
                                          settings.read_timeout);
}

}  // namespace glimmet::cloud::storage
