// The account and document service on its two databases, in one run: SQLite
// in the data directory (one machine), PostgreSQL with one instance, and two
// instances on one PostgreSQL database (as behind a load balancer). Every
// database is durable (SQLite WAL synchronous=FULL; PostgreSQL fsync and
// synchronous commit on, a cluster of its own started for the run).
//   1. single-document commits, one client: per second, p50/p99
//   2. single-document commits from 8 clients at once (two instances: 4 each)
//   3. the send's 11-write batch: p50/p99
//   4. commit-to-delivery latency with 1,000 live queries (200 clients × 5);
//      two instances: written through one, followed on the other
// Usage: storage_bench [rounds]   (prints a Markdown table)
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <list>

#include "bench/cloud/bench_cluster.hpp"
#include "bench/cloud/bench_support.hpp"
#include "cloud/tests/test_database.hpp"

using namespace glimmet;
using namespace glimmet::bench;

namespace {

struct Figures {
  double single_rate = 0, single_p50 = 0, single_p99 = 0;
  double concurrent_rate = 0;
  double batch_p50 = 0, batch_p99 = 0;
  double live_p50 = 0, live_p99 = 0;
};

Figures measure(std::vector<cloud::testing::CloudHarness*> instances, int rounds) {
  Figures f;
  auto& first = *instances.front();
  auto& last = *instances.back();
  const auto user = first.sign_up("bench@example.test");
  Connection client(first.port());
  const std::string chat = "chats/bench-chat";
  client.post("/documents/commit",
              {{"writes", {{{"op", "set"}, {"path", chat}, {"data", {{"userId", user.uid}}}}}}},
              user.id_token);

  Stats single;
  auto started = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    client.post("/documents/commit",
                {{"writes", {message(chat + "/messages/s" + std::to_string(i), true)}}},
                user.id_token);
    single.samples.push_back(ms(Clock::now() - t0));
  }
  f.single_rate = rounds / std::chrono::duration<double>(Clock::now() - started).count();
  f.single_p50 = single.percentile(0.5);
  f.single_p99 = single.percentile(0.99);

  // Eight clients, spread over the instances, each on a document of its own.
  constexpr int kClients = 8;
  started = Clock::now();
  std::vector<std::future<void>> writers;
  for (int c = 0; c < kClients; ++c)
    writers.push_back(std::async(std::launch::async, [&, c] {
      Connection mine(instances[static_cast<std::size_t>(c) % instances.size()]->port());
      for (int i = 0; i < rounds; ++i)
        mine.post("/documents/commit",
                  {{"writes",
                    {{{"op", "set"},
                      {"path", "users/" + user.uid + "/pets/c" + std::to_string(c)},
                      {"data", {{"n", i}}}}}}},
                  user.id_token);
    }));
  for (auto& writer : writers) writer.get();
  f.concurrent_rate =
      kClients * rounds / std::chrono::duration<double>(Clock::now() - started).count();

  Stats batch;
  for (int i = 0; i < rounds; ++i) {
    const auto writes = send_batch(chat, i);
    const auto t0 = Clock::now();
    client.post("/documents/commit", {{"writes", writes}}, user.id_token);
    batch.samples.push_back(ms(Clock::now() - t0));
  }
  f.batch_p50 = batch.percentile(0.5);
  f.batch_p99 = batch.percentile(0.99);

  // Followed on the last instance, written through the first.
  LiveClients live(last, 200, false);
  auto latency = live.latencies(rounds, client);
  f.live_p50 = latency.percentile(0.5);
  f.live_p99 = latency.percentile(0.99);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  spdlog::set_level(spdlog::level::warn);

  Figures sqlite, postgres, two;
  {
    cloud::testing::CloudHarness one(many_guests(""));
    sqlite = measure({&one}, rounds);
  }
  Cluster cluster;
  {
    const auto url = cluster.database();
    cloud::testing::CloudHarness one(many_guests(url));
    postgres = measure({&one}, rounds);
  }
  {
    const auto url = cluster.database();
    cloud::testing::CloudHarness a(many_guests(url));
    cloud::testing::CloudHarness b(many_guests(url));
    two = measure({&a, &b}, rounds);
  }

  std::cout << "| Benchmark (" << rounds
            << " rounds, durable) | SQLite | PostgreSQL, one instance | PostgreSQL, two instances "
               "|\n|---|---|---|---|\n";
  auto row = [](const std::string& name, double a, double b, double c, const char* unit) {
    std::cout << "| " << name << " | " << figure(a, unit) << " | " << figure(b, unit) << " | "
              << figure(c, unit) << " |\n";
  };
  row("single-document commits per second (one client)", sqlite.single_rate, postgres.single_rate,
      two.single_rate, "/s");
  row("single-document commit p50", sqlite.single_p50, postgres.single_p50, two.single_p50, "ms");
  row("single-document commit p99", sqlite.single_p99, postgres.single_p99, two.single_p99, "ms");
  row("commits per second, 8 clients at once", sqlite.concurrent_rate, postgres.concurrent_rate,
      two.concurrent_rate, "/s");
  row("11-write batch p50", sqlite.batch_p50, postgres.batch_p50, two.batch_p50, "ms");
  row("11-write batch p99", sqlite.batch_p99, postgres.batch_p99, two.batch_p99, "ms");
  row("commit to delivery, 1,000 live queries, p50", sqlite.live_p50, postgres.live_p50,
      two.live_p50, "ms");
  row("commit to delivery, 1,000 live queries, p99", sqlite.live_p99, postgres.live_p99,
      two.live_p99, "ms");
  return 0;
}
