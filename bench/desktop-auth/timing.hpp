#pragma once
// Samples in milliseconds and the figures the tables report.

#include <algorithm>
#include <chrono>
#include <vector>

namespace glimmet::bench {

using Clock = std::chrono::steady_clock;

inline double milliseconds(Clock::duration elapsed) {
  return std::chrono::duration<double, std::milli>(elapsed).count();
}

// Nearest-rank percentile (0.5 is the median) of the samples.
inline double percentile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  auto rank = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(rank, samples.size() - 1)];
}

inline double median(std::vector<double> samples) { return percentile(std::move(samples), 0.5); }

}  // namespace glimmet::bench
