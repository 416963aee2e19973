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

#include "cloud/cloud_service.hpp"
#include "cloud/storage/sqlite.hpp"
#include "cloud/tests/cloud_harness.hpp"

using namespace glimmet;
using cloud::testing::json;
using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stats {
  std::vector<double> samples;
  double percentile(double p) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(p * samples.size()))];
  }
};

net::http::request<net::http::string_body> post_request(const std::string& path,
                                                        const std::string& body,
                                                        const std::string& token) {
  net::http::request<net::http::string_body> req{net::http::verb::post, "/cloud/v1" + path, 11};
  req.set(net::http::field::host, "127.0.0.1");
  req.set(net::http::field::content_type, "application/json");
  if (!token.empty()) req.set(net::http::field::authorization, "Bearer " + token);
  req.body() = body;
  req.prepare_payload();
  return req;
}

// A keep-alive HTTP/1.1 connection, as a browser's fetch would use.
class Connection {
 public:
  explicit Connection(unsigned short port) : stream_(io_) {
    stream_.connect(net::tcp::endpoint(net::asio::ip::make_address("127.0.0.1"), port));
    stream_.socket().set_option(net::tcp::no_delay(true));
  }
  // The answer's text, once received whole.
  std::string post_text(const std::string& path, const json& body, const std::string& token = {}) {
    net::http::write(stream_, post_request(path, body.dump(), token));
    net::beast::flat_buffer buffer;
    net::http::response_parser<net::http::string_body> parser;
    parser.body_limit(512u << 20);
    net::http::read(stream_, buffer, parser);
    auto res = parser.release();
    if (res.result_int() != 200) throw std::runtime_error(path + ": " + res.body());
    return std::move(res.body());
  }
  std::string get_text(const std::string& path) {
    net::http::request<net::http::empty_body> req{net::http::verb::get, "/cloud/v1" + path, 11};
    req.set(net::http::field::host, "127.0.0.1");
    net::http::write(stream_, req);
    net::beast::flat_buffer buffer;
    net::http::response<net::http::string_body> res;
    net::http::read(stream_, buffer, res);
    return std::move(res.body());
  }
  json post(const std::string& path, const json& body, const std::string& token = {}) {
    return json::parse(post_text(path, body, token));
  }

 private:
  net::asio::io_context io_;
  net::beast::tcp_stream stream_;
};

struct Raw {
  std::unique_ptr<sqlite3, cloud::storage::CloseConnection> db;
  explicit Raw(const std::filesystem::path& file) {
    sqlite3* handle = nullptr;
    sqlite3_open(file.c_str(), &handle);
    db.reset(handle);
    sqlite3_exec(handle,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE docs(path TEXT PRIMARY KEY, parent TEXT, data TEXT, t INTEGER);"
                 "CREATE TABLE chats(path TEXT PRIMARY KEY, user TEXT, updated INTEGER, data TEXT);"
                 "CREATE INDEX chats_by_user ON chats(user, updated, path);",
                 nullptr, nullptr, nullptr);
  }
  // One transaction of `count` inserts, committed durably.
  void commit(int& next, int count, const std::string& data) {
    sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.get(), "INSERT INTO docs VALUES (?1, ?2, ?3, ?4)", -1, &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, cloud::storage::FinalizeStatement> statement(raw);
    for (int i = 0; i < count; ++i) {
      const auto path = "chats/c/messages/m" + std::to_string(next++);
      sqlite3_bind_text(raw, 1, path.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(raw, 2, "chats/c/messages", -1, SQLITE_STATIC);
      sqlite3_bind_text(raw, 3, data.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(raw, 4, next);
      sqlite3_step(raw);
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
    sqlite3_bind_int(raw, 2, limit);
    std::vector<std::pair<std::string, std::string>> rows;
    while (sqlite3_step(raw) == SQLITE_ROW)
      rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)),
                        reinterpret_cast<const char*>(sqlite3_column_text(raw, 1)));
    return rows.size();
  }
};

json message(const std::string& path, bool user) {
  json data = {{"role", user ? "user" : "ai"},
               {"content", user ? "What is the weather like on the moon today?" : ""},
               {"timestamp", {{"__op", "serverTimestamp"}}},
               {"requestId", "GD-1234"}};
  if (!user) {
    data["persona"] = "flash";
    data["status"] = "loading";
  }
  return {{"op", "set"}, {"path", path}, {"data", data}};
}

json chat_list_query(const std::string& uid, std::optional<int> limit = std::nullopt) {
  json query = {{"collection", "chats"},
                {"where", {{{"field", "userId"}, {"op", "=="}, {"value", uid}}}},
                {"orderBy", {{{"field", "updatedAt"}, {"direction", "desc"}}}}};
  if (limit) query["limit"] = *limit;
  return query;
}

void print_row(const std::string& name, const std::string& cloud, const std::string& raw) {
  std::cout << "| " << name << " | " << cloud << " | " << raw << " |\n";
}

std::string figure(double value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %s", value, unit);
  return text;
}

// 1,000 clients, each with its own guest account and five live queries.
class LiveClients {
 public:
  static constexpr int kClients = 1000;
  static constexpr int kTargets = 5;

  LiveClients(cloud::testing::CloudHarness& harness, bool single_polls)
      : harness_(harness), single_(single_polls), delivered_(kClients), arrival_(kClients) {
    Connection setup(harness.port());
    for (int k = 0; k < kClients; ++k) {
      auto account = harness.anonymous();
      const auto chat = "chats/live-" + std::to_string(k);
      setup.post("/documents/commit",
                 {{"writes",
                   {{{"op", "set"},
                     {"path", chat},
                     {"data",
                      {{"userId", account.uid},
                       {"title", "Live " + std::to_string(k)},
                       {"updatedAt", {{"__op", "serverTimestamp"}}}}}},
                    message(chat + "/messages/first", true)}}},
                 account.id_token);
      clients_.push_back({account, chat});
    }
  }

  // Every client's polls are parked in the service.
  void wait_parked() {
    const std::size_t polls = single_ ? kClients * kTargets : kClients;
    while (harness_.service().context().hub.waiting() < polls)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  static void report(std::exception_ptr error) {
    if (!error) return;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::cerr << "a live client stopped: " << e.what() << "\n";
    }
  }

  void start() {
    for (int k = 0; k < kClients; ++k) {
      if (single_) {
        for (int t = 0; t < kTargets; ++t) net::asio::co_spawn(io_, single_poller(k, t), report);
      } else {
        net::asio::co_spawn(io_, poller(k), report);
      }
    }
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { io_.run(); });
  }

  ~LiveClients() {
    io_.stop();
    for (auto& thread : threads_) thread.join();
  }

  // Round i: a new message in one client's conversation, or (every other
  // round) its conversation moved to the top of its list; the time until
  // that client's poll brings the change.
  double round(int i, Connection& writer) {
    const int k = (i * 37) % kClients;
    const auto& client = clients_[static_cast<std::size_t>(k)];
    const long before = delivered_[static_cast<std::size_t>(k)];
    json write = i % 2 == 0 ? message(client.chat + "/messages/r" + std::to_string(i), true)
                            : json{{"op", "update"},
                                   {"path", client.chat},
                                   {"fields", {{"updatedAt", {{"__op", "serverTimestamp"}}}}}};
    const auto t0 = Clock::now();
    writer.post("/documents/commit", {{"writes", {write}}}, client.account.id_token);
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return delivered_[static_cast<std::size_t>(k)] > before; });
    return ms(arrival_[static_cast<std::size_t>(k)] - t0);
  }

 private:
  struct Client {
    cloud::testing::Account account;
    std::string chat;
  };

  json target(int k, int t) const {
    const auto& c = clients_[static_cast<std::size_t>(k)];
    const auto& uid = c.account.uid;
    switch (t) {
      case 0:
        return {{"query", chat_list_query(uid)}};
      case 1:
        return {{"query",
                 {{"collection", c.chat + "/messages"},
                  {"orderBy", {{{"field", "timestamp"}, {"direction", "asc"}}}}}}};
      case 2:
        return {{"document", "users/" + uid}};
      case 3:
        return {{"query", {{"collection", "users/" + uid + "/pets"}}}};
      default:
        return {{"document", "users/" + uid + "/settings/persona"}};
    }
  }

  void record(int k) {
    std::lock_guard lock(mutex_);
    arrival_[static_cast<std::size_t>(k)] = Clock::now();
    ++delivered_[static_cast<std::size_t>(k)];
    arrived_.notify_all();
  }

  // `body` is the poll's text: a coroutine must not hold references to the
  // caller's temporaries.
  net::awaitable<std::optional<json>> exchange(net::beast::tcp_stream& stream, std::string body_in,
                                               const std::string& token) {
    const auto body = std::move(body_in);
    auto req = post_request("/listen", body, token);
    co_await net::http::async_write(stream, req, net::asio::use_awaitable);
    net::beast::flat_buffer buffer;
    net::http::response<net::http::string_body> res;
    boost::system::error_code ec;
    co_await net::http::async_read(stream, buffer, res,
                                   net::asio::redirect_error(net::asio::use_awaitable, ec));
    if (ec) co_return std::nullopt;
    co_return json::parse(res.body());
  }

  net::awaitable<void> poller(int k) {
    net::beast::tcp_stream stream(io_);
    co_await stream.async_connect(
        net::tcp::endpoint(net::asio::ip::make_address("127.0.0.1"), harness_.port()),
        net::asio::use_awaitable);
    const auto& token = clients_[static_cast<std::size_t>(k)].account.id_token;
    std::vector<json> since(kTargets, nullptr);
    bool first = true;
    for (;;) {
      json targets = json::array();
      for (int t = 0; t < kTargets; ++t)
        targets.push_back(
            {{"id", std::to_string(t)}, {"target", target(k, t)}, {"since", since[t]}});
      const json body = {{"targets", targets}, {"waitMs", 55000}};
      auto pending = exchange(stream, body.dump(), token);
      const auto answer = co_await std::move(pending);
      if (!answer) co_return;
      if (!answer->contains("results")) throw std::runtime_error("poll refused: " + answer->dump());
      for (const auto& result : (*answer)["results"])
        since[std::stoi(result["id"].get<std::string>())] = result["version"];
      if (!first && !(*answer)["results"].empty()) record(k);
      first = false;
    }
  }

  net::awaitable<void> single_poller(int k, int t) {
    net::beast::tcp_stream stream(io_);
    co_await stream.async_connect(
        net::tcp::endpoint(net::asio::ip::make_address("127.0.0.1"), harness_.port()),
        net::asio::use_awaitable);
    const auto& token = clients_[static_cast<std::size_t>(k)].account.id_token;
    json since = nullptr;
    for (;;) {
      json body = {{"target", target(k, t)}, {"waitMs", 55000}};
      if (!since.is_null()) body["since"] = since;
      auto pending = exchange(stream, body.dump(), token);
      const auto answer = co_await std::move(pending);
      if (!answer) co_return;
      const bool first = since.is_null();
      since = (*answer)["version"];
      if (!first && (*answer)["changed"] == true) record(k);
    }
  }

  cloud::testing::CloudHarness& harness_;
  bool single_;
  std::vector<Client> clients_;
  net::asio::io_context io_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<long> delivered_;
  std::vector<Clock::time_point> arrival_;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 300;
  bool single_polls = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--single-polls") == 0)
      single_polls = true;
    else
      rounds = std::atoi(argv[i]);
  }
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  spdlog::set_level(spdlog::level::warn);

  cloud::testing::TempFolder raw_dir;
  cloud::testing::CloudHarness harness([](cloud::CloudConfig& c) { c.database_readers = 2; });
  const auto user = harness.sign_up("bench@example.test");
  Connection client(harness.port());
  const std::string token = user.id_token;
  const std::string chat = "chats/bench-chat";
  client.post("/documents/commit",
              {{"writes", {{{"op", "set"}, {"path", chat}, {"data", {{"userId", user.uid}}}}}}},
              token);

  std::cout
      << "| Benchmark (" << rounds
      << " rounds) | glimmet-cloud over HTTP | raw SQLite, same durability |\n|---|---|---|\n";

  // 1. Single-document commits.
  Stats cloud_single, raw_single;
  Raw raw(raw_dir.path() / "raw.sqlite3");
  const std::string payload = message("x", true)["data"].dump();
  int next = 0;
  auto started = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    raw.commit(next, 1, payload);
    raw_single.samples.push_back(ms(Clock::now() - t0));
  }
  const double raw_rate = rounds / std::chrono::duration<double>(Clock::now() - started).count();
  started = Clock::now();
  for (int i = 0; i < rounds; ++i) {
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
    raw.commit(next, 11, payload);
    raw_batch.samples.push_back(ms(Clock::now() - t0));
  }
  for (int i = 0; i < rounds; ++i) {
    json writes = json::array();
    for (int m = 0; m < 11; ++m)
      writes.push_back(
          message(chat + "/messages/b" + std::to_string(i) + "-" + std::to_string(m), m == 0));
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
    for (int b = 0; b < 20; ++b) {
      json writes = json::array();
      sqlite3_exec(raw.db.get(), "BEGIN", nullptr, nullptr, nullptr);
      for (int i = 0; i < 500; ++i) {
        const auto path = "chats/" + owner->uid.substr(0, 6) + "-" + std::to_string(b * 500 + i);
        json data = {{"userId", owner->uid},
                     {"title", "Conversation " + std::to_string(i)},
                     {"isChaos", false},
                     {"createdAt", {{"__op", "serverTimestamp"}}},
                     {"updatedAt", {{"__op", "serverTimestamp"}}}};
        writes.push_back({{"op", "set"}, {"path", path}, {"data", data}});
        const std::string sql = "INSERT INTO chats VALUES ('" + path + "', '" + owner->uid + "', " +
                                std::to_string(b * 500 + i) + ", '" + data.dump() + "')";
        sqlite3_exec(raw.db.get(), sql.c_str(), nullptr, nullptr, nullptr);
      }
      sqlite3_exec(raw.db.get(), "COMMIT", nullptr, nullptr, nullptr);
      client.post("/documents/commit", {{"writes", writes}}, owner->id_token);
    }
  }
  constexpr int kListRounds = 40;
  auto time_query = [&](std::optional<int> page, std::size_t& count) {
    Stats stats;
    std::string text;
    for (int i = 0; i < kListRounds; ++i) {
      const auto t0 = Clock::now();
      text = client.post_text("/documents/query", chat_list_query(user.uid, page), token);
      stats.samples.push_back(ms(Clock::now() - t0));
    }
    count = json::parse(text)["documents"].size();
    return stats;
  };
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
    sqlite3_open_v2((harness.data_dir() / "cloud" / "cloud.sqlite3").c_str(), &handle,
                    SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, cloud::storage::CloseConnection> db(handle);
    for (int i = 0; i < kListRounds; ++i) {
      const auto t0 = Clock::now();
      sqlite3_stmt* raw_statement = nullptr;
      sqlite3_prepare_v2(handle,
                         "SELECT path, data FROM documents WHERE parent = 'chats' AND "
                         "json_extract(data, '$.userId') = ?1 ORDER BY "
                         "json_extract(data, '$.updatedAt.seconds') DESC",
                         -1, &raw_statement, nullptr);
      std::unique_ptr<sqlite3_stmt, cloud::storage::FinalizeStatement> statement(raw_statement);
      sqlite3_bind_text(raw_statement, 1, user.uid.c_str(), -1, SQLITE_STATIC);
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
    LiveClients live(harness, single_polls);
    live.start();
    live.wait_parked();
    Stats latency;
    const int live_rounds = std::min(rounds, 200);
    for (int i = 0; i < live_rounds; ++i) {
      latency.samples.push_back(live.round(i, client));
      live.wait_parked();
    }
    const std::string how =
        single_polls ? "one long poll per query (5,000)" : "one long poll per client (1,000)";
    print_row("commit to delivery, 1,000 clients × 5 live queries, " + how + ", p50",
              figure(latency.percentile(0.5), "ms"), "—");
    print_row("same, p99", figure(latency.percentile(0.99), "ms"), "—");
  }
  return 0;
}
