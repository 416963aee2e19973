#pragma once
// Blocking work on a thread pool, awaited by a coroutine that resumes on its
// own executor.

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <exception>
#include <memory>
#include <optional>

#include "core/net/asio.hpp"

namespace glimmet::cloud::storage {

namespace asio = net::asio;

// Runs f() on `pool` and resumes the awaiting coroutine on its own executor
// with the result (or f's exception).
//
// Built around GCC 12 with Boost 1.74: objects that reach use_awaitable's
// initiation as arguments, or a coroutine as by-value parameters, may be
// copied bit by bit and destroyed twice. So the initiation carries only a
// reference and a plain pointer, and the job is owned again (by a
// unique_ptr) the moment the initiation runs, in ordinary code. For the
// same reason callers build every awaitable in a statement of its own
// (`auto pending = db.write(...); co_await std::move(pending);`), so that no
// temporary of theirs lives across a suspension.
template <class R, class F>
net::awaitable<R> run_on(asio::thread_pool& pool, F f) {
  F* job = std::make_unique<F>(std::move(f)).release();
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr, R)>(
      [&pool, job](auto handler) {
        std::unique_ptr<F> owned(job);
        auto work = asio::make_work_guard(asio::get_associated_executor(handler));
        asio::post(pool, [handler = std::move(handler), owned = std::move(owned),
                          work = std::move(work)]() mutable {
          std::exception_ptr error;
          std::optional<R> result;
          try {
            result.emplace((*owned)());
          } catch (...) {
            error = std::current_exception();
          }
          auto executor = asio::get_associated_executor(handler);
          asio::post(executor,
                     [handler = std::move(handler), error, result = std::move(result)]() mutable {
                       handler(error, result ? std::move(*result) : R{});
                     });
          work.reset();
        });
      },
      asio::use_awaitable);
}

}  // namespace glimmet::cloud::storage
