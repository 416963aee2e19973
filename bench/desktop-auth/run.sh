#!/usr/bin/env bash
# Update verification beside `minisign -V`, and the desktop sign-in's
# callback-to-token time beside a plain loopback round trip, in one run
# (see main.cpp for what each row measures).
# Usage: bench/desktop-auth/run.sh [sign-ins] [installer MB] [verification runs]
#   BUILD_DIR defaults to build; JOBS (build parallelism) to 2.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${BUILD_DIR:-build}
command -v minisign >/dev/null || { echo "run.sh: minisign is not installed" >&2; exit 1; }
cmake --build "$build_dir" --target desktop_auth_bench -j"${JOBS:-2}" >/dev/null
echo "Build type: $(grep -m1 '^CMAKE_BUILD_TYPE:' "$build_dir/CMakeCache.txt" | cut -d= -f2)," \
  "$(minisign -v), $(nproc) cores"
echo
"$build_dir/bin/desktop_auth_bench" "$@"
