#pragma once
// Other instances' commits, for this instance's live queries: a connection
// of its own LISTENs on the database's channel, and at every notification
// (and after every reconnection) reads the commit log from the last version
// it saw, so a lost connection misses nothing. Commits already announced by
// this instance are known to the hub and ignored there.

#include <memory>

#include "cloud/listen/change_hub.hpp"
#include "cloud/storage/postgres/pg_database.hpp"

namespace glimmet::cloud::storage::postgres {

class PgCommitFeed : public std::enable_shared_from_this<PgCommitFeed> {
 public:
  PgCommitFeed(PgDatabase& database, std::shared_ptr<listen::ChangeHub> hub);
  ~PgCommitFeed();

  // On the database's event loop; runs until stop().
  void start();
  // On the database's event loop: ends the feed at once.
  void stop();

 private:
  net::awaitable<void> run();
  net::awaitable<void> catch_up(PgConnection& connection);

  PgDatabase& database_;
  std::shared_ptr<listen::ChangeHub> hub_;
  std::int64_t seen_;
  std::shared_ptr<bool> alive_;
  PgConnection* listening_ = nullptr;
  asio::steady_timer* pausing_ = nullptr;
};

}  // namespace glimmet::cloud::storage::postgres
