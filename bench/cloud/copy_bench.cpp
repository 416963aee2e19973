// glimmet-cloud-copy's work on a data directory of 1,000 accounts and
// 100,000 documents (each account a conversation of 99 messages), beside the
// service committing the same documents through its API into PostgreSQL, in
// one run on a durable cluster of its own.
// Usage: copy_bench [accounts]   (prints a Markdown table)
#include <cstdlib>

#include "bench/cloud/bench_cluster.hpp"
#include "bench/cloud/bench_support.hpp"
#include "cloud/storage/copy_to_postgres.hpp"

using namespace glimmet;
using namespace glimmet::bench;

namespace {

constexpr int kDocumentsPerAccount = 100;

// Guests, each writing one conversation and its messages in one commit; the
// time it took.
double fill(cloud::testing::CloudHarness& cloud, int accounts) {
  Connection client(cloud.port());
  const auto started = Clock::now();
  for (int a = 0; a < accounts; ++a) {
    const auto guest = cloud.anonymous();
    const std::string chat = "chats/c" + std::to_string(a);
    json writes = json::array(
        {{{"op", "set"},
          {"path", chat},
          {"data", {{"userId", guest.uid}, {"title", "Moon weather"}, {"updatedAt", a}}}}});
    for (int m = 1; m < kDocumentsPerAccount; ++m)
      writes.push_back(message(chat + "/messages/m" + std::to_string(m), m % 11 == 1));
    client.post("/documents/commit", {{"writes", writes}}, guest.id_token);
  }
  return std::chrono::duration<double>(Clock::now() - started).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int accounts = argc > 1 ? std::atoi(argv[1]) : 1000;
  spdlog::set_level(spdlog::level::warn);
  cloud::testing::CloudHarness sqlite(many_guests(""));
  const double sqlite_fill = fill(sqlite, accounts);
  Cluster cluster;
  double postgres_fill = 0;
  {
    cloud::testing::CloudHarness postgres(many_guests(cluster.database()));
    postgres_fill = fill(postgres, accounts);
  }
  // (The SQLite service stays open but idle: the copy reads one snapshot.)
  const auto report =
      cloud::storage::copy_to_postgres({sqlite.service().config().data_dir, cluster.database()});
  const double copy_seconds = std::chrono::duration<double>(report.took).count();
  const double documents = static_cast<double>(accounts) * kDocumentsPerAccount;

  std::cout << "| " << accounts << " accounts, " << documents
            << " documents (durable) | time | rows/s | documents/s |\n|---|---|---|---|\n";
  auto row = [](const std::string& name, double seconds, double rows, double docs) {
    std::cout << "| " << name << " | " << figure(seconds, "s") << " | "
              << (rows ? figure(rows / seconds, "/s") : "") << " | " << figure(docs / seconds, "/s")
              << " |\n";
  };
  row("glimmet-cloud-copy, SQLite to PostgreSQL (" + std::to_string(report.rows()) + " rows)",
      copy_seconds, static_cast<double>(report.rows()), documents);
  row("the service committing them through its API, PostgreSQL", postgres_fill, 0, documents);
  row("the service committing them through its API, SQLite", sqlite_fill, 0, documents);
  std::cout << "\ncopy / API commits on PostgreSQL: " << postgres_fill / copy_seconds
            << "x faster\n";
  return 0;
}
