// Desktop sign-in and update verification benchmarks, each beside its
// baseline measured in the same run (Markdown tables on stdout):
//   1. verifying a signed installer: the update check's minisign
//      verification against `minisign -V` on the same file and signature;
//   2. the sign-in from the browser's callback request to the verified token
//      against the loopback fakes, beside one plain loopback HTTP round trip.
// Usage: desktop_auth_bench [sign-ins] [installer MB] [verification runs]
#include <cstdio>
#include <exception>
#include <string>

#include "sign_in_bench.hpp"
#include "timing.hpp"
#include "verify_bench.hpp"

using namespace glimmet::bench;

namespace {

int argument(int argc, char** argv, int index, int fallback) {
  return argc > index ? std::stoi(argv[index]) : fallback;
}

void print_verification(const std::vector<VerifyRow>& rows, int megabytes, int runs) {
  std::printf("### Verifying a %d MB installer (median of %d)\n\n", megabytes, runs);
  std::printf(
      "| Signature | `minisign -V` | ours: read file + verify | ratio | ours: bytes in memory "
      "| ratio |\n|---|---:|---:|---:|---:|---:|\n");
  for (const auto& row : rows)
    std::printf("| %s | %.1f ms | %.1f ms | %.2f× | %.1f ms | %.2f× |\n", row.form.c_str(),
                row.minisign_ms, row.ours_file_ms, row.ours_file_ms / row.minisign_ms,
                row.ours_memory_ms, row.ours_memory_ms / row.minisign_ms);
  std::printf(
      "\nReading the file into a newly allocated buffer, page faults included, takes %.1f ms on "
      "its own (the update download pays this once; so does `minisign -V` on a legacy "
      "signature, which loads the whole file).\n\n",
      rows.empty() ? 0.0 : rows.front().fresh_buffer_read_ms);
}

void print_sign_in(const SignInTimes& times, int sign_ins) {
  const auto& token = times.callback_to_token_ms;
  const auto& plain = times.plain_round_trip_ms;
  std::printf("### Desktop sign-in, callback request to token (%d sign-ins)\n\n", sign_ins);
  std::printf("| Measure | median | p95 | median vs. baseline |\n|---|---:|---:|---:|\n");
  std::printf("| callback request → verified token | %.2f ms | %.2f ms | %.1f× |\n", median(token),
              percentile(token, 0.95), median(token) / median(plain));
  std::printf("| of which: the fake service signing the token (RSA-2048) | %.2f ms | %.2f ms | |\n",
              median(times.fake_minting_ms), percentile(times.fake_minting_ms, 0.95));
  std::printf("| baseline: one loopback HTTP round trip to a fake | %.2f ms | %.2f ms | 1.0× |\n",
              median(plain), percentile(plain, 0.95));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int sign_ins = argument(argc, argv, 1, 50);
    const int megabytes = argument(argc, argv, 2, 100);
    const int runs = argument(argc, argv, 3, 5);
    const auto rows =
        bench_verification(static_cast<std::size_t>(megabytes) << 20, runs, /*with_legacy=*/true);
    print_verification(rows, megabytes, runs);
    print_sign_in(bench_sign_in(sign_ins), sign_ins);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "desktop_auth_bench: %s\n", failure.what());
    return 1;
  }
}
