#pragma once
// The service's log: plain lines, information on one stream, warnings and
// errors on the other, as a console keeps them apart.

#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

#include <memory>
#include <ostream>

namespace glimmet::server {

// Writes each formatted line below warning level to `information`, from
// warning level up to `errors`.
std::shared_ptr<spdlog::sinks::sink> split_stream_sink(std::ostream& information,
                                                       std::ostream& errors);

// The service's logger over split_stream_sink, writing `%v` lines from a
// background thread. Both streams must outlive it.
std::shared_ptr<spdlog::logger> split_stream_logger(std::ostream& information,
                                                    std::ostream& errors);

}  // namespace glimmet::server
