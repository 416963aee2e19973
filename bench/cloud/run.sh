#!/usr/bin/env bash
# The account and document service beside raw SQLite with the same
# durability, in one run (see cloud_bench.cpp for what each row measures).
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir scripts/build-native cloud_bench >/dev/null
"$build_dir/bin/cloud_bench" ${1:+"$1"}
