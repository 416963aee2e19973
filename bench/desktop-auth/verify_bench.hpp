#pragma once
// The update check's minisign verification beside `minisign -V` on the same
// installer file and signature.

#include <cstddef>
#include <string>
#include <vector>

namespace glimmet::bench {

struct VerifyRow {
  std::string form;           // "ED (prehashed)" or "Ed (legacy)"
  double minisign_ms = 0;     // median of `minisign -V` (process start included)
  double ours_file_ms = 0;    // median of reading the file into a reused buffer, then verifying
  double ours_memory_ms = 0;  // median of verifying bytes already in memory (as the updater does)
  double fresh_buffer_read_ms = 0;  // median of reading the file into a newly allocated buffer
};

// Signs one installer of `size` bytes with the minisign program and times
// both verifiers `runs` times per signature form, alternating between them.
std::vector<VerifyRow> bench_verification(std::size_t size, int runs, bool with_legacy);

}  // namespace glimmet::bench
