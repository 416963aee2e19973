#pragma once
// Runs one function on a new thread with a stack of a given size and waits
// for it; the standard thread type cannot choose its stack size.

#include <pthread.h>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

namespace glimmet::host {

// The function's result, or nullopt if the thread could not be created.
template <class F>
auto run_on_thread_with_stack(std::size_t stack_bytes, F&& function)
    -> std::optional<std::invoke_result_t<F&>> {
  using R = std::invoke_result_t<F&>;
  using Function = std::remove_reference_t<F>;
  struct Job {
    Function* function;
    std::optional<R> result;
    static void* start(void* raw) {
      auto* job = static_cast<Job*>(raw);
      job->result.emplace((*job->function)());
      return nullptr;
    }
  } job{&function, std::nullopt};

  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return std::nullopt;
  pthread_t thread;
  bool created = pthread_attr_setstacksize(&attributes, stack_bytes) == 0 &&
                 pthread_create(&thread, &attributes, &Job::start, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) return std::nullopt;
  pthread_join(thread, nullptr);
  return std::move(job.result);
}

}  // namespace glimmet::host
