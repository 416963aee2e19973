#include "cloud/storage/sqlite_database.hpp"

#include "cloud/documents/sqlite_documents.hpp"
#include "cloud/documents/value.hpp"
#include "cloud/storage/sqlite_schema.hpp"

namespace glimmet::cloud::storage {
namespace {

// order_key(json_text, field_path): the sortable key of one field, or NULL when
// the document lacks it. Deterministic, so expression indexes may use it.
void order_key_function(sqlite3_context* context, int, sqlite3_value** args) {
  const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  const auto* field = reinterpret_cast<const char*>(sqlite3_value_text(args[1]));
  if (!data || !field) {
    sqlite3_result_null(context);
    return;
  }
  const auto key = documents::order_key_of_field(
      std::string_view(data, static_cast<std::size_t>(sqlite3_value_bytes(args[0]))),
      std::string_view(field, static_cast<std::size_t>(sqlite3_value_bytes(args[1]))));
  if (!key) {
    sqlite3_result_null(context);
    return;
  }
  sqlite3_result_blob64(context, key->data(), key->size(), SQLITE_TRANSIENT);
}

// Statements on one connection, inside the transaction the database opened.
class SqliteSession : public Session {
 public:
  explicit SqliteSession(Connection& db) : db_(db) {}

  net::awaitable<Rows> run(std::string sql_in, Values params_in) override {
    const auto sql = std::move(sql_in);
    const auto params = std::move(params_in);
    auto statement = db_.prepare(sql);
    for (std::size_t i = 0; i < params.size(); ++i)
      statement.bind(static_cast<int>(i + 1), params[i]);
    Rows rows;
    const int columns = statement.column_count();
    while (statement.step()) {
      Rows::Row row(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c)
        row[static_cast<std::size_t>(c)] = statement.optional_text(c);
      rows.add(std::move(row));
    }
    co_return rows;
  }

 private:
  Connection& db_;
};

// Runs the work's coroutine to its end here, on this thread: every statement
// of a SQLite session completes at once.
void run_here(const Work& work, Session& session) {
  asio::io_context here;
  std::exception_ptr failure;
  asio::co_spawn(here, work(session), [&](std::exception_ptr error) { failure = error; });
  here.run();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

net::awaitable<void> SqliteDatabase::transact(Access access_in, Work work_in) {
  const auto access = access_in;
  auto work = std::move(work_in);
  const auto in_transaction = [&work, access](Connection& db) {
    Transaction transaction(db, access == Access::write);
    SqliteSession session(db);
    run_here(work, session);
    transaction.commit();
    return true;
  };
  auto pending = access == Access::write ? write(in_transaction) : read(in_transaction);
  co_await std::move(pending);
}

std::unique_ptr<Connection> open_connection(const std::filesystem::path& file, bool read_only) {
  auto connection = std::make_unique<Connection>(file, read_only);
  const int rc = sqlite3_create_function_v2(connection->handle(), "order_key", 2,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                            nullptr, order_key_function, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw_sqlite(connection->handle(), rc);
  if (!read_only) {
    // FULL: the WAL is synced at every commit, so an acknowledged write
    // survives a killed process and a lost machine alike.
    connection->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
  }
  return connection;
}

SqliteDatabase::SqliteDatabase(const std::filesystem::path& directory, int readers,
                               std::chrono::milliseconds read_timeout)
    : file_(directory / "cloud.sqlite3"),
      read_timeout_(read_timeout),
      reader_pool_(static_cast<std::size_t>(readers)) {
  std::filesystem::create_directories(directory);
  writer_ = open_connection(file_, false);
  apply_schema(*writer_);
  for (int i = 0; i < readers; ++i) idle_readers_.push_back(open_connection(file_, true));
  documents_ = std::make_unique<documents::SqliteDocuments>(*this);
}

SqliteDatabase::~SqliteDatabase() { shutdown(); }

void SqliteDatabase::shutdown() {
  writer_pool_.join();
  reader_pool_.join();
}

SqliteDatabase::ReadDeadline::ReadDeadline(Connection& connection,
                                           std::chrono::milliseconds timeout)
    : connection_(connection), until_(std::chrono::steady_clock::now() + timeout) {
  // Asked every thousand virtual-machine steps: cheap, and fine-grained
  // enough that an interrupted query stops within milliseconds.
  sqlite3_progress_handler(
      connection_.handle(), 1000,
      [](void* until) {
        return std::chrono::steady_clock::now() >
                       *static_cast<std::chrono::steady_clock::time_point*>(until)
                   ? 1
                   : 0;
      },
      &until_);
}

SqliteDatabase::ReadDeadline::~ReadDeadline() {
  sqlite3_progress_handler(connection_.handle(), 0, nullptr, nullptr);
}

SqliteDatabase::Lease::~Lease() {
  std::lock_guard lock(owner->readers_mutex_);
  owner->idle_readers_.push_back(std::move(connection));
}

SqliteDatabase::Lease SqliteDatabase::borrow_reader() {
  std::lock_guard lock(readers_mutex_);
  // One connection per reader thread exists, so one is always idle here.
  auto connection = std::move(idle_readers_.back());
  idle_readers_.pop_back();
  return Lease{this, std::move(connection)};
}

}  // namespace glimmet::cloud::storage
