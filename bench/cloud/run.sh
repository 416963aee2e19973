#!/usr/bin/env bash
# The account and document service beside raw SQLite with the same
# durability, then on its two databases (SQLite, PostgreSQL with one and two
# instances), then glimmet-cloud-copy's work, in one run each (see
# cloud_bench.cpp, storage_bench.cpp and copy_bench.cpp for what each row
# measures).
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${BUILD_DIR:-build}
BUILD_DIR=$build_dir scripts/build-native cloud_bench storage_bench copy_bench >/dev/null
"$build_dir/bin/cloud_bench" ${1:+"$1"}
echo
"$build_dir/bin/storage_bench" ${1:+"$1"}
echo
"$build_dir/bin/copy_bench"
