/*
 * Drives a running service over loopback HTTP and times its answers. Connection sends one blocking
 * request at a time, and the free functions build the JSON it carries. LiveClients adds the
 * asynchronous side: its constructor creates guests and their conversations, start() launches
 * coroutines that long-poll on two threads, and round() commits a change through a Connection,
 * then waits for that client's poller. Pollers and the timing thread meet in delivered_ and
 * arrival_, through mutex_ and arrived_. A commit should find the polls already parked, so
 * latencies() calls wait_parked() before the first round and after each one.
 */
#pragma once
// What the cloud benchmarks share: timing, a kept-alive HTTP/1.1 client, the
// send's documents, and clients holding live queries.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "cloud/cloud_service.hpp"
#include "cloud/tests/cloud_harness.hpp"

namespace glimmet::bench {

using cloud::testing::json;
using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stats {
  std::vector<double> samples;
  // Sorts the samples in place, so their order of arrival is lost, and needs at least one. With
  // 300 samples, 0.5 reads index 150 and 0.99 index 297; 1.0 would give index 300, which the clamp
  // turns into 299, the maximum.
  double percentile(double p) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(p * samples.size()))];
  }
};

inline net::http::request<net::http::string_body> post_request(const std::string& path,
                                                               const std::string& body,
                                                               const std::string& token) {
  net::http::request<net::http::string_body> req{net::http::verb::post, "/cloud/v1" + path, 11};
  req.set(net::http::field::host, "127.0.0.1");
  req.set(net::http::field::content_type, "application/json");
  // An empty token sends no Authorization header at all, as for requests made without an account.
  if (!token.empty()) req.set(net::http::field::authorization, "Bearer " + token);
  req.body() = body;
  // Sets Content-Length from the body, so it has to come after the body is assigned.
  req.prepare_payload();
  return req;
}

// A keep-alive HTTP/1.1 connection, as a browser's fetch would use.
class Connection {
 public:
  explicit Connection(unsigned short port) : stream_(io_) {
    stream_.connect(net::tcp::endpoint(net::asio::ip::make_address("127.0.0.1"), port));
    // Without this, Nagle's algorithm could hold back a small segment until an earlier one is
    // acknowledged, and that wait would show up in the latencies.
    stream_.socket().set_option(net::tcp::no_delay(true));
  }
  // The answer's text, once received whole.
  std::string post_text(const std::string& path, const json& body, const std::string& token = {}) {
    net::http::write(stream_, post_request(path, body.dump(), token));
    net::beast::flat_buffer buffer;
    net::http::response_parser<net::http::string_body> parser;
    // Beast's default limit for a response body is 8 MB; this raises it to 512 MiB so that a long
    // conversation list can be read whole.
    parser.body_limit(512u << 20);
    net::http::read(stream_, buffer, parser);
    auto res = parser.release();
    // A refused request ends the benchmark with the service's own text instead of being timed as a
    // success.
    if (res.result_int() != 200) throw std::runtime_error(path + ": " + res.body());
    return std::move(res.body());
  }
  std::string get_text(const std::string& path) {
    // Unlike post_text, this returns the body whatever the status is.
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
  // Never run: it only backs the blocking calls. It is declared before stream_, which is built on
  // it and must be destroyed first.
  net::asio::io_context io_;
  net::beast::tcp_stream stream_;
};

// One write that creates a message. A reply differs from a user message by its empty content and
// by the persona and loading status added below.
inline json message(const std::string& path, bool user) {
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

// The send's batch in `chat`: a user message and ten reply placeholders.
inline json send_batch(const std::string& chat, int round) {
  // Round 3 writes b3-0 (the user's) to b3-10, so no two rounds touch the same documents.
  json writes = json::array();
  for (int m = 0; m < 11; ++m)
    writes.push_back(
        message(chat + "/messages/b" + std::to_string(round) + "-" + std::to_string(m), m == 0));
  return writes;
}

inline json chat_list_query(const std::string& uid, std::optional<int> limit = std::nullopt) {
  json query = {{"collection", "chats"},
                {"where", {{{"field", "userId"}, {"op", "=="}, {"value", uid}}}},
                {"orderBy", {{{"field", "updatedAt"}, {"direction", "desc"}}}}};
  // Without a limit the key is left out, which asks for the whole list.
  if (limit) query["limit"] = *limit;
  return query;
}

// A service that hundreds of guests sign in to within seconds, on the
// PostgreSQL database `url` ("": SQLite).
inline std::function<void(cloud::CloudConfig&)> many_guests(const std::string& url) {
  // Captures url by value, because the returned function can outlive the caller's string.
  return [url](cloud::CloudConfig& c) {
    c.database_url = url;
    c.guests_per_address_per_minute = 0;
    c.guests_per_minute = 0;
  };
}

inline void print_row(const std::string& name, const std::string& cloud, const std::string& raw) {
  std::cout << "| " << name << " | " << cloud << " | " << raw << " |\n";
}

inline std::string figure(double value, const char* unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %s", value, unit);
  return text;
}

// Clients, each with its own guest account and five live queries on
// `harness` (conversation list, messages, account, companions, a setting).
class LiveClients {
 public:
  // Must match the cases in target(): the numbers 0 to 4 are both the case chosen and the id sent
  // with a query in a shared poll.
  static constexpr int kTargets = 5;

  LiveClients(cloud::testing::CloudHarness& harness, int clients, bool single_polls)
      : harness_(harness),
        clients_count_(clients),
        single_(single_polls),
        delivered_(static_cast<std::size_t>(clients)),
        arrival_(static_cast<std::size_t>(clients)) {
    // One connection serves the whole setup; the token passed with each commit says which guest is
    // writing.
    Connection setup(harness.port());
    for (int k = 0; k < clients_count_; ++k) {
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
    // With 1,000 clients this is 5,000 polls when each query has its own, otherwise 1,000.
    const std::size_t polls = single_ ? clients_count_ * kTargets : clients_count_;
    while (harness_.service().context().hub.waiting() < polls)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  // Completion handler of the coroutines: an exception that ended one arrives here as a pointer
  // and is rethrown only to read its message.
  static void report(std::exception_ptr error) {
    if (!error) return;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      std::cerr << "a live client stopped: " << e.what() << "\n";
    }
  }

  void start() {
    for (int k = 0; k < clients_count_; ++k) {
      if (single_) {
        for (int t = 0; t < kTargets; ++t) net::asio::co_spawn(io_, single_poller(k, t), report);
      } else {
        net::asio::co_spawn(io_, poller(k), report);
      }
    }
    // The coroutines are spawned first, since run() returns at once when the context has no work.
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { io_.run(); });
  }

  ~LiveClients() {
    // Parked polls could keep run() going for most of a minute; stopping the context lets both
    // threads be joined before the members they use are destroyed.
    io_.stop();
    for (auto& thread : threads_) thread.join();
  }

  // Starts the clients and times `rounds` commits (at most 200), each until
  // its client's poll brings it.
  Stats latencies(int rounds, Connection& writer) {
    start();
    wait_parked();
    Stats latency;
    // A run of 300 rounds still gives 200 samples here.
    for (int i = 0; i < std::min(rounds, 200); ++i) {
      latency.samples.push_back(round(i, writer));
      wait_parked();
    }
    return latency;
  }

  // Round i: a new message in one client's conversation, or (every other
  // round) its conversation moved to the top of its list; the time until
  // that client's poll brings the change.
  double round(int i, Connection& writer) {
    // Steps through the clients in strides: with 1,000 of them, rounds 0, 1 and 28 pick 0, 37 and
    // 36. As 37 shares no factor with 1,000 or 200, no client comes up twice within 200 rounds.
    const int k = (i * 37) % clients_count_;
    const auto& client = clients_[static_cast<std::size_t>(k)];
    // Read before the commit, because the poll may deliver the change before the commit's own
    // answer is back.
    const long before = delivered_[static_cast<std::size_t>(k)];
    json write = i % 2 == 0 ? message(client.chat + "/messages/r" + std::to_string(i), true)
                            : json{{"op", "update"},
                                   {"path", client.chat},
                                   {"fields", {{"updatedAt", {{"__op", "serverTimestamp"}}}}}};
    const auto t0 = Clock::now();
    writer.post("/documents/commit", {{"writes", {write}}}, client.account.id_token);
    std::unique_lock lock(mutex_);
    // Comparing counts, not just waiting for a signal, covers a delivery that has already
    // happened, other clients' deliveries and spurious wakeups.
    arrived_.wait(lock, [&] { return delivered_[static_cast<std::size_t>(k)] > before; });
    // Uses the time the poller stamped, so neither the commit's answer nor the wakeup of this
    // thread is added.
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
    // Either io_ thread may call this. Stamp and count change under one lock, so a waiter that
    // sees the new count also sees its time.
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
    // A failed read, such as a closed connection, becomes nullopt and ends the poller quietly; a
    // failed write throws and reaches report().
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
    // The last version seen of each query, sent back with the next poll; null means nothing has
    // been seen yet.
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
      // Has to precede the loop: reading a missing key of a const json is undefined.
      if (!answer->contains("results")) throw std::runtime_error("poll refused: " + answer->dump());
      // Only the queries in the answer move on: a result with id "1" updates since[1], and the
      // other four keep their versions.
      for (const auto& result : (*answer)["results"])
        since[std::stoi(result["id"].get<std::string>())] = result["version"];
      // The first answer is the starting state, not a delivery, and an empty one carries no
      // change; both just lead to the next poll.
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
      // Taken before since is overwritten, as a null version is what marks the first answer.
      const bool first = since.is_null();
      since = (*answer)["version"];
      if (!first && (*answer)["changed"] == true) record(k);
    }
  }

  cloud::testing::CloudHarness& harness_;
  int clients_count_;
  bool single_;
  std::vector<Client> clients_;
  // Declared after clients_ and so destroyed before it: suspended coroutines, which the context
  // destroys, hold references to the tokens in there.
  net::asio::io_context io_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  // Deliveries per client, and below the time of the latest, both indexed like clients_.
  std::vector<long> delivered_;
  std::vector<Clock::time_point> arrival_;
};

}  // namespace glimmet::bench
