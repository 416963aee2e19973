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
BUILD_DIR=$build_dir CMAKE_BUILD_PARALLEL_LEVEL=${JOBS:-2} scripts/build-native desktop_auth_bench >/dev/null
echo "Build type: $(grep -m1 '^CMAKE_BUILD_TYPE:' "$build_dir/CMakeCache.txt" | cut -d= -f2)," \
  "$(minisign -v), $(nproc) cores"
echo
"$build_dir/bin/desktop_auth_bench" "$@"
