// glimmet-cloud benchmarks, each beside raw SQLite doing the same work with
// the same durability (WAL, synchronous=FULL) on the same disk in the same run:
//   1. single-document durable commits: per second, p50/p99
//   2. an 11-write batch (a user message and ten reply placeholders): p50/p99
//   3. one account's 10,000 conversations (among another's 10,000) ordered by
//      updatedAt: the first page of 50 and the whole list, until the answer
//      is received (parsing it is the client's work, not timed)
//   4. commit-to-delivery latency with 1,000 clients holding 5 live queries
//      each (conversation list, messages, account, companions, a setting):
//      every client's queries in one long poll, or with --single-polls one
//      long poll per query (5,000 connections)
// Usage: cloud_bench [rounds] [--single-polls]   (prints a Markdown table)
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include "bench/cloud/bench_support.hpp"
#include "cloud/cloud_service.hpp"
#include "cloud/storage/sqlite.hpp"
#include "cloud/tests/cloud_harness.hpp"

using namespace glimmet;
using namespace glimmet::bench;

namespace {

// The baseline: the same kind of rows written and read through the SQLite C API in this process,
// with no HTTP, accounts or rules in between.
struct Raw {
  std::unique_ptr<sqlite3, cloud::storage::CloseConnection> db;
  explicit Raw(const std::filesystem::path& file) {
    sqlite3* handle = nullptr;
    sqlite3_open(file.c_str(), &handle);
    // Taken over without looking at the result, since sqlite3_open usually hands back a handle
    // even on failure and that one must be closed too.
    db.reset(handle);
    // In WAL mode, FULL syncs the log at each commit, which is what makes a commit durable. The
    // index holds user, updated and path in the order newest_chats filters and sorts by, so its
    // rows can be read backwards without a sort.
    sqlite3_exec(handle,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE docs(path TEXT PRIMARY KEY, parent TEXT, data TEXT, t INTEGER);"
                 "CREATE TABLE chats(path TEXT PRIMARY KEY, user TEXT, updated INTEGER, data TEXT);"
                 "CREATE INDEX chats_by_user ON chats(user, updated, path);",
                 nullptr, nullptr, nullptr);
  }
  // One transaction of `count` inserts, committed durably.
  void commit(int& next, int count, const std::string& data) {
    // Takes the write lock at the start instead of at the first insert.
    sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.get(), "INSERT INTO docs VALUES (?1, ?2, ?3, ?4)", -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, cloud::storage::FinalizeStatement> statement(raw);
    for (int i = 0; i < count; ++i) {
      // The path is the primary key, so the counter belongs to the caller and runs on across
      // calls: after 300 single commits, the first batch of 11 writes m300 to m310.
      const auto path = "chats/c/messages/m" + std::to_string(next++);
      // The path dies with this pass of the loop, so SQLite is told to copy it. The two texts
      // below outlive the statement's use and are bound without a copy.
      sqlite3_bind_text(raw, 1, path.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(raw, 2, "chats/c/messages", -1, SQLITE_STATIC);
      sqlite3_bind_text(raw, 3, data.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(raw, 4, next);
      sqlite3_step(raw);
      // A stepped statement must be reset before it can be bound again, and resetting the last one
      // leaves nothing pending at COMMIT.
      sqlite3_reset(raw);
    }
    sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
  }
  // Rows of one user's conversations, newest first, read into memory.
  std::size_t newest_chats(const std::string& user, int limit) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.get(),
                       "SELECT path, data FROM chats WHERE user = ?1 ORDER BY updated DESC, "
                       "path DESC LIMIT ?2",
                       -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, cloud::storage::FinalizeStatement> statement(raw);
    sqlite3_bind_text(raw, 1, user.c_str(), -1, SQLITE_TRANSIENT);
    // SQLite reads a negative limit as none, so -1 returns the whole list.
    sqlite3_bind_int(raw, 2, limit);
    // The rows are copied out because a column's text is valid only until the next step; this also
    // makes the baseline pay for reading them.
    std::vector<std::pair<std::string, std::string>> rows;
    while (sqlite3_step(raw) == SQLITE_ROW)
      rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(raw, 1)));
    return rows.size();
  }
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 300;
  bool single_polls = false;
  // The flag and the number may come in either order; anything that is not the flag is read as the
  // number of rounds.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--single-polls") == 0)
      single_polls = true;
    else
      rounds = std::atoi(argv[i]);
  }
  // Raises the soft limit on open files to the hard one. Clients and service share this process,
  // so each connection takes two descriptors: 5,000 single polls need about 10,000.
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  spdlog::set_level(spdlog::level::warn);

  // Declared before raw, so the folder object outlives the database opened in it.
  cloud::testing::TempFolder raw_dir;
  cloud::testing::CloudHarness harness([](cloud::CloudConfig& c) {
    c.database_readers = 2;
    // A thousand guests sign in within seconds here.
    c.guests_per_address_per_minute = 0;
    c.guests_per_minute = 0;
  });
  const auto user = harness.sign_up("bench@example.test");
  // Kept open for the whole run, so connecting is not part of any sample.
  Connection client(harness.port());
  const std::string token = user.id_token;
  const std::string chat = "chats/bench-chat";
  // The conversation has to exist before the timed part: the messages go beneath it, and the
  // single-document read fetches it.
  client.post("/documents/commit",
              {{"writes", {{{"op", "set"}, {"path", chat}, {"data", {{"userId", user.uid}}}}}}},
              token);

  std::cout
      << "| Benchmark (" << rounds
      << " rounds) | glimmet-cloud over HTTP | raw SQLite, same durability |\n|---|---|---|\n";

  // 1. Single-document commits.
  Stats cloud_single, raw_single;
  Raw raw(raw_dir.path() / "raw.sqlite3");
  // The same fields as the service's message, but stored as plain text: raw SQLite does not
  // resolve the timestamp placeholder in it.
  const std::string payload = message("x", true)["data"].dump();
  // Shared by the single commits and the batches, so that their paths never collide.
  int next = 0;
  auto started = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    raw.commit(next, 1, payload);
    raw_single.samples.push_back(ms(Clock::now() - t0));
  }
  // Taken from the whole loop, not from the samples: 300 rounds in 1.5 seconds give 200 per
  // second.
  const double raw_rate = rounds / std::chrono::duration<double>(Clock::now() - started).count();
  // Restarted so that the raw loop's time does not count against the service.
  started = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    // The sample covers building the request, the round trip and parsing the answer, as post()
    // does all of it.
    const auto t0 = Clock::now();
    client.post("/documents/commit",
                {{"writes", {message(chat + "/messages/s" + std::to_string(i), true)}}}, token);
    cloud_single.samples.push_back(ms(Clock::now() - t0));
  }
  const double cloud_rate = rounds / std::chrono::duration<double>(Clock::now() - started).count();
  print_row("single-document commits per second", figure(cloud_rate, "/s"), figure(raw_rate, "/s"));
  print_row("single-document commit p50", figure(cloud_single.percentile(0.5), "ms"),
            figure(raw_single.percentile(0.5), "ms"));
  print_row("single-document commit p99", figure(cloud_single.percentile(0.99), "ms"),
            figure(raw_single.percentile(0.99), "ms"));

  // The floor under every figure above and below: a request that touches no
  // storage (the published keys), and one document read.
  Stats floor_jwks, floor_get;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    // The text is left unparsed here and in the read below, so these two samples hold little
    // beyond the exchange itself.
    client.get_text("/jwks.json");
    floor_jwks.samples.push_back(ms(Clock::now() - t0));
    t0 = Clock::now();
    client.post_text("/documents/get", {{"path", chat}}, token);
    floor_get.samples.push_back(ms(Clock::now() - t0));
  }
  print_row("a request without storage (GET jwks.json), p50",
            figure(floor_jwks.percentile(0.5), "ms"), "—");
  print_row("one document read, p50", figure(floor_get.percentile(0.5), "ms"), "—");

  // 2. The send's batch: a user message and ten placeholders.
  Stats cloud_batch, raw_batch;
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    // Eleven rows in one transaction, to match send_batch; all of them carry the user message's
    // payload.
    raw.commit(next, 11, payload);
    raw_batch.samples.push_back(ms(Clock::now() - t0));
  }
  for (int i = 0; i < rounds; ++i) {
    // Built before the clock starts, though turning it into text still happens inside post() and
    // is timed.
    const auto writes = send_batch(chat, i);
    const auto t0 = Clock::now();
    client.post("/documents/commit", {{"writes", writes}}, token);
    cloud_batch.samples.push_back(ms(Clock::now() - t0));
  }
  print_row("11-write batch p50", figure(cloud_batch.percentile(0.5), "ms"),
            figure(raw_batch.percentile(0.5), "ms"));
  print_row("11-write batch p99", figure(cloud_batch.percentile(0.99), "ms"),
            figure(raw_batch.percentile(0.99), "ms"));

  // 3. One account's 10,000 conversations, newest first, among another's 10,000.
  const auto other = harness.sign_up("bench-other@example.test");
  for (const auto* owner : {&user, &other}) {
    // 20 batches of 500 make 10,000 conversations per account, numbered 0 to 9,999 by b * 500 + i.
    for (int b = 0; b < 20; ++b) {
      json writes = json::array();
      // One transaction per batch, so that 500 inserts share a single sync.
      sqlite3_exec(raw.db.get(), "BEGIN", nullptr, nullptr, nullptr);
      for (int i = 0; i < 500; ++i) {
        // The start of the uid keeps the two accounts' paths apart, as both use the same numbers.
        const auto path = "chats/" + owner->uid.substr(0, 6) + "-" + std::to_string(b * 500 + i);
        json data = {{"userId", owner->uid},
                     {"title", "Conversation " + std::to_string(i)},
                     {"isChaos", false},
                     {"createdAt", {{"__op", "serverTimestamp"}}},
                     {"updatedAt", {{"__op", "serverTimestamp"}}}};
        writes.push_back({{"op", "set"}, {"path", path}, {"data", data}});
        // The running number also serves as the updated column, so every raw row of an account has
        // its own place in the order.
        const std::string sql = "INSERT INTO chats VALUES ('" + path + "', '" + owner->uid + "', " +
                                std::to_string(b * 500 + i) + ", '" + data.dump() + "')";
        sqlite3_exec(raw.db.get(), sql.c_str(), nullptr, nullptr, nullptr);
      }
      sqlite3_exec(raw.db.get(), "COMMIT", nullptr, nullptr, nullptr);
      client.post("/documents/commit", {{"writes", writes}}, owner->id_token);
    }
  }
  // Fixed, whatever the rounds argument says: the p50 is the sample at index 20 and the maximum
  // the one at index 39.
  constexpr int kListRounds = 40;
  auto time_query = [&](std::optional<int> page, std::size_t& count) {
    Stats stats;
    std::string text;
    for (int i = 0; i < kListRounds; ++i) {
      const auto t0 = Clock::now();
      text = client.post_text("/documents/query", chat_list_query(user.uid, page), token);
      stats.samples.push_back(ms(Clock::now() - t0));
    }
    // Only the last answer is parsed, after the timing, to report how many conversations it really
    // held.
    count = json::parse(text)["documents"].size();
    return stats;
  };
  // The counterpart on the indexed table; the count lets the printed row show that both sides
  // returned lists of comparable size.
  auto time_raw = [&](int page, std::size_t& count) {
    Stats stats;
    for (int i = 0; i < kListRounds; ++i) {
      const auto t0 = Clock::now();
      count = raw.newest_chats(user.uid, page);
      stats.samples.push_back(ms(Clock::now() - t0));
    }
    return stats;
  };
  std::size_t page_count = 0, all_count = 0, raw_page_count = 0, raw_all_count = 0;
  auto cloud_page = time_query(50, page_count);
  auto cloud_all = time_query(std::nullopt, all_count);
  auto raw_page = time_raw(50, raw_page_count);
  auto raw_all = time_raw(-1, raw_all_count);
  Stats raw_scan;
  {
    sqlite3* handle = nullptr;
    // Opens the service's own database file beside the running service, read-only so that the
    // measurement cannot change it.
    sqlite3_open_v2((harness.data_dir() / "cloud" / "cloud.sqlite3").c_str(), &handle,
                    SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, cloud::storage::CloseConnection> db(handle);
    for (int i = 0; i < kListRounds; ++i) {
      const auto t0 = Clock::now();
      sqlite3_stmt* raw_statement = nullptr;
      // Takes the owner and the time out of the stored JSON, where newest_chats has them in
      // columns. Preparing the statement is part of the sample, as it is there.
      sqlite3_prepare_v2(handle,
                         "SELECT path, data FROM documents WHERE parent = 'chats' AND "
                         "json_extract(data, '$.userId') = ?1 ORDER BY "
                         "json_extract(data, '$.updatedAt.seconds') DESC",
                         -1, &raw_statement, nullptr);
      std::unique_ptr<sqlite3_stmt, cloud::storage::FinalizeStatement> statement(raw_statement);
      sqlite3_bind_text(raw_statement, 1, user.uid.c_str(), -1, SQLITE_STATIC);
      // SQLite produces rows as it is stepped, so the loop has to run to the end for the whole
      // query to be timed; the rows are not copied.
      while (sqlite3_step(raw_statement) == SQLITE_ROW) {
      }
      raw_scan.samples.push_back(ms(Clock::now() - t0));
    }
  }
  print_row("conversation list, first page (" + std::to_string(page_count) + " of 10,000), p50",
            figure(cloud_page.percentile(0.5), "ms"),
            figure(raw_page.percentile(0.5), "ms") + " (" + std::to_string(raw_page_count) +
                " rows, indexed columns)");
  print_row("same, max", figure(cloud_page.percentile(1.0), "ms"),
            figure(raw_page.percentile(1.0), "ms"));
  print_row("whole conversation list (" + std::to_string(all_count) + "), p50",
            figure(cloud_all.percentile(0.5), "ms"),
            figure(raw_all.percentile(0.5), "ms") + " (" + std::to_string(raw_all_count) +
                " rows, indexed columns); " + figure(raw_scan.percentile(0.5), "ms") +
                " (json_extract scan of the service's table, no JSON out)");
  print_row("same, max", figure(cloud_all.percentile(1.0), "ms"),
            figure(raw_all.percentile(1.0), "ms"));

  // 4. Live queries: 1,000 clients, five each.
  {
    // The constructor signs in the 1,000 guests one after another, before any latency is taken.
    // The block ends their polls while the harness still exists.
    LiveClients live(harness, 1000, single_polls);
    // The benchmark's own connection carries the commits, each with the token of the live client
    // it concerns. At most 200 rounds are run, so with 200 samples p99 is the second slowest.
    auto latency = live.latencies(rounds, client);
    const std::string how =
        single_polls ? "one long poll per query (5,000)" : "one long poll per client (1,000)";
    print_row("commit to delivery, 1,000 clients × 5 live queries, " + how + ", p50",
              figure(latency.percentile(0.5), "ms"), "—");
    print_row("same, p99", figure(latency.percentile(0.99), "ms"), "—");
  }
  return 0;
}
