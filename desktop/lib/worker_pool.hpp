#pragma once
// A fixed set of background threads for bridge commands, so the main thread
// never waits on a command.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace glimmet::host {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  // Stops taking work, drops what has not started and joins the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(std::function<void()> task);

 private:
  void work(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any ready_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::jthread> threads_;
};

}  // namespace glimmet::host
