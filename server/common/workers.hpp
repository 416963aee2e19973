#pragma once
// A small pool of threads for work that blocks (PDF and zip reading, SMTP,
// archiving), so that no event-loop thread ever waits on it. The awaiting
// coroutine resumes on its own executor; exceptions travel back with it.

#include "core/net/asio.hpp"
// clang-format off
#include <boost/asio/thread_pool.hpp>
// clang-format on
#include <optional>
#include <type_traits>

namespace glimmet::server {

class Workers {
 public:
  explicit Workers(std::size_t threads) : pool_(threads) {}
  ~Workers() { pool_.join(); }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  template <class F>
  net::awaitable<std::invoke_result_t<F&>> run(F work) {
    using R = std::invoke_result_t<F&>;
    // co_spawn wants a default-constructible result; optional makes any result one.
    auto result = co_await net::asio::co_spawn(
        pool_.get_executor(),
        [work = std::move(work)]() mutable -> net::awaitable<std::optional<R>> {
          co_return std::optional<R>(work());
        },
        net::asio::use_awaitable);
    co_return std::move(*result);
  }

 private:
  net::asio::thread_pool pool_;
};

}  // namespace glimmet::server
