#pragma once
// The host's asynchronous runtime: an event loop on background threads for
// the bridge commands that wait on the network or the user (sign-in, update
// check and download). Each task runs on its own strand.

#include <boost/asio/strand.hpp>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/net/asio.hpp"

namespace glimmet::host {

class AsyncRuntime {
 public:
  explicit AsyncRuntime(unsigned threads);
  // Stops the loop; tasks still waiting are dropped with their state (a
  // sign-in's listener closes with it).
  ~AsyncRuntime();
  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  // Runs the awaitable<T> that `start()` returns and hands its result (or
  // its exception and nullopt) to `done(std::exception_ptr,
  // std::optional<T>)`. `start` is kept alive until the task ends, so the
  // awaitable may refer to what it captured.
  template <class T, class Start, class Done>
  void spawn(Start start, Done done) {
    auto kept = std::make_shared<Start>(std::move(start));
    auto task = run<T>(kept.get());
    net::asio::co_spawn(
        net::asio::make_strand(io_), std::move(task),
        [kept, done = std::move(done)](std::exception_ptr error, std::optional<T> value) mutable {
          done(error, std::move(value));
        });
  }

 private:
  // A plain pointer, not a by-value object: GCC 12 may copy a coroutine's
  // by-value parameters bit by bit.
  template <class T, class Start>
  static net::awaitable<std::optional<T>> run(Start* start) {
    auto task = (*start)();
    co_return std::optional<T>(co_await std::move(task));
  }

  net::asio::io_context io_;
  net::asio::executor_work_guard<net::asio::io_context::executor_type> work_;
  std::vector<std::jthread> threads_;
};

}  // namespace glimmet::host
