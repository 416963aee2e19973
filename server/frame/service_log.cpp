#include "server/frame/service_log.hpp"

#include <spdlog/async.h>
#include <spdlog/sinks/base_sink.h>

#include <mutex>

namespace glimmet::server {
namespace {

class SplitStreamSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  SplitStreamSink(std::ostream& information, std::ostream& errors)
      : information_(information), errors_(errors) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    spdlog::memory_buf_t line;
    formatter_->format(message, line);
    auto& out = message.level >= spdlog::level::warn ? errors_ : information_;
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    // Warnings and errors are rare and must not wait behind a buffer.
    if (&out == &errors_) out.flush();
  }
  void flush_() override {
    information_.flush();
    errors_.flush();
  }

 private:
  std::ostream& information_;
  std::ostream& errors_;
};

}  // namespace

std::shared_ptr<spdlog::sinks::sink> split_stream_sink(std::ostream& information,
                                                       std::ostream& errors) {
  return std::make_shared<SplitStreamSink>(information, errors);
}

std::shared_ptr<spdlog::logger> split_stream_logger(std::ostream& information,
                                                    std::ostream& errors) {
  // Lines are written by a background thread in batches, so a busy server
  // makes a few large writes instead of one per request.
  if (!spdlog::thread_pool()) spdlog::init_thread_pool(8192, 1);
  auto sink = split_stream_sink(information, errors);
  auto logger = std::make_shared<spdlog::async_logger>(
      "glimmet-server", sink, spdlog::thread_pool(), spdlog::async_overflow_policy::block);
  logger->set_pattern("%v");
  logger->flush_on(spdlog::level::warn);
  return logger;
}

}  // namespace glimmet::server
