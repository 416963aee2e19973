#include "lib/async_runtime.hpp"

namespace glimmet::host {

AsyncRuntime::AsyncRuntime(unsigned threads) : work_(io_.get_executor()) {
  for (unsigned i = 0; i < (threads == 0 ? 1 : threads); ++i)
    threads_.emplace_back([this] { io_.run(); });
}

AsyncRuntime::~AsyncRuntime() {
  work_.reset();
  io_.stop();
  threads_.clear();  // joins; the loop's destructor then drops what is left
}

}  // namespace glimmet::host
