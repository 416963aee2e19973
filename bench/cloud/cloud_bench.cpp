// glimmet-cloud benchmarks, each beside raw SQLite doing the same work with
// the same durability (WAL, synchronous=FULL) on the same disk in the same run:
//   1. single-document durable commits: per second, p50/p99
//   2. an 11-write batch (a user message and ten reply placeholders): p50/p99
//   3. commit-to-delivery latency at a live subscriber among 1,000 open ones
//   4. one account's 10,000 conversations ordered by updatedAt
// Usage: cloud_bench [rounds]   (prints a Markdown table)
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>

#include "cloud/cloud_service.hpp"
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

// A keep-alive HTTP/1.1 connection, as a browser's fetch would use.
class Connection {
 public:
  explicit Connection(unsigned short port) : stream_(io_) {
    stream_.connect(net::tcp::endpoint(net::asio::ip::make_address("127.0.0.1"), port));
    stream_.socket().set_option(net::tcp::no_delay(true));
  }
  json post(const std::string& path, const json& body, const std::string& token = {}) {
    net::http::request<net::http::string_body> req{net::http::verb::post, "/cloud/v1" + path, 11};
    req.set(net::http::field::host, "127.0.0.1");
    req.set(net::http::field::content_type, "application/json");
    if (!token.empty()) req.set(net::http::field::authorization, "Bearer " + token);
    req.body() = body.dump();
    req.prepare_payload();
    net::http::write(stream_, req);
    net::beast::flat_buffer buffer;
    net::http::response_parser<net::http::string_body> parser;
    parser.body_limit(512u << 20);
    net::http::read(stream_, buffer, parser);
    auto res = parser.release();
    if (res.result_int() != 200) throw std::runtime_error(path + ": " + res.body());
    return json::parse(res.body());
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
                 "CREATE TABLE docs(path TEXT PRIMARY KEY, parent TEXT, data TEXT, t INTEGER);",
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

void print_row(const std::string& name, const std::string& cloud, const std::string& raw) {
  std::cout << "| " << name << " | " << cloud << " | " << raw << " |\n";
}

std::string figure(double value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %s", value, unit);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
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

  // 3. Live updates with 1,000 open subscriptions (each on its own document).
  constexpr int kSubscribers = 1000;
  {
    net::asio::io_context io;
    std::vector<std::atomic<long>> delivered(kSubscribers);
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<Clock::time_point> arrival(kSubscribers);
    std::atomic<int> ready{0};
    auto subscriber = [&](int k) -> net::awaitable<void> {
      net::beast::tcp_stream stream(io);
      co_await stream.async_connect(
          net::tcp::endpoint(net::asio::ip::make_address("127.0.0.1"), harness.port()),
          net::asio::use_awaitable);
      json since = nullptr;
      for (;;) {
        json body = {
            {"target", {{"document", "users/" + user.uid + "/pets/p" + std::to_string(k)}}},
            {"waitMs", 55000}};
        if (!since.is_null()) body["since"] = since;
        net::http::request<net::http::string_body> req{net::http::verb::post, "/cloud/v1/listen",
                                                       11};
        req.set(net::http::field::host, "127.0.0.1");
        req.set(net::http::field::content_type, "application/json");
        req.set(net::http::field::authorization, "Bearer " + token);
        req.body() = body.dump();
        req.prepare_payload();
        co_await net::http::async_write(stream, req, net::asio::use_awaitable);
        net::beast::flat_buffer buffer;
        net::http::response<net::http::string_body> res;
        boost::system::error_code ec;
        co_await net::http::async_read(stream, buffer, res,
                                       net::asio::redirect_error(net::asio::use_awaitable, ec));
        if (ec) co_return;
        const auto answer = json::parse(res.body());
        const bool first = since.is_null();
        since = answer["version"];
        if (first) {
          ++ready;
          continue;
        }
        if (answer["changed"] == true) {
          std::lock_guard lock(mutex);
          arrival[k] = Clock::now();
          ++delivered[k];
          arrived.notify_all();
        }
      }
    };
    for (int k = 0; k < kSubscribers; ++k)
      net::asio::co_spawn(io, subscriber(k), net::asio::detached);
    std::thread runner([&] { io.run(); });
    while (ready < kSubscribers) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Wait until every subscriber's next poll is parked in the service.
    while (harness.service().context().hub.waiting() < static_cast<std::size_t>(kSubscribers))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Stats live;
    const int live_rounds = std::min(rounds, 200);
    for (int i = 0; i < live_rounds; ++i) {
      const int k = (i * 37) % kSubscribers;
      const long before = delivered[k];
      const auto t0 = Clock::now();
      client.post("/documents/commit",
                  {{"writes",
                    {{{"op", "set"},
                      {"path", "users/" + user.uid + "/pets/p" + std::to_string(k)},
                      {"data", {{"n", i}}}}}}},
                  token);
      std::unique_lock lock(mutex);
      arrived.wait(lock, [&] { return delivered[k] > before; });
      live.samples.push_back(ms(arrival[k] - t0));
      lock.unlock();
      while (harness.service().context().hub.waiting() < static_cast<std::size_t>(kSubscribers))
        std::this_thread::yield();
    }
    print_row("commit to delivery, 1,000 subscriptions, p50", figure(live.percentile(0.5), "ms"), "—");
    print_row("commit to delivery, 1,000 subscriptions, p99", figure(live.percentile(0.99), "ms"),
              "—");
    io.stop();
    runner.join();
  }

  // 4. One account's 10,000 conversations, newest first, among another's 10,000.
  const auto other = harness.sign_up("bench-other@example.test");
  for (const auto* owner : {&user, &other}) {
    for (int b = 0; b < 20; ++b) {
      json writes = json::array();
      for (int i = 0; i < 500; ++i)
        writes.push_back(
            {{"op", "set"},
             {"path", "chats/" + owner->uid.substr(0, 6) + "-" + std::to_string(b * 500 + i)},
             {"data",
              {{"userId", owner->uid},
               {"title", "Conversation " + std::to_string(i)},
               {"isChaos", false},
               {"createdAt", {{"__op", "serverTimestamp"}}},
               {"updatedAt", {{"__op", "serverTimestamp"}}}}}});
      client.post("/documents/commit", {{"writes", writes}}, owner->id_token);
    }
  }
  Stats query;
  std::size_t count = 0;
  for (int i = 0; i < 20; ++i) {
    const auto t0 = Clock::now();
    const auto answer =
        client.post("/documents/query",
                    {{"collection", "chats"},
                     {"where", {{{"field", "userId"}, {"op", "=="}, {"value", user.uid}}}},
                     {"orderBy", {{{"field", "updatedAt"}, {"direction", "desc"}}}}},
                    token);
    query.samples.push_back(ms(Clock::now() - t0));
    count = answer["documents"].size();
  }
  Stats raw_query;
  {
    sqlite3* handle = nullptr;
    sqlite3_open_v2((harness.data_dir() / "cloud" / "cloud.sqlite3").c_str(), &handle,
                    SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, cloud::storage::CloseConnection> db(handle);
    for (int i = 0; i < 20; ++i) {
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
      raw_query.samples.push_back(ms(Clock::now() - t0));
    }
  }
  print_row("query " + std::to_string(count) + " conversations by updatedAt, p50",
            figure(query.percentile(0.5), "ms"),
            figure(raw_query.percentile(0.5), "ms") + " (json_extract scan, no JSON out)");
  print_row("same query, max", figure(query.percentile(1.0), "ms"),
            figure(raw_query.percentile(1.0), "ms"));
  return 0;
}
