#!/usr/bin/env bash
# The cloud client against the real glimmet-cloud: a send's 11 writes to the
# client's own live query (pending, then confirmed) beside a raw fetch of the
# same commit, and 1,000 offline writes replayed after the service returns.
# BENCH_ROUNDS (default 100) and BENCH_QUEUED (default 1000) size the runs;
# GLIMMET_CLOUD_PROGRAM picks another glimmet-cloud than build/bin. Prints Markdown.
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$root/ui/node_modules/.bin/esbuild" client_bench.ts --bundle --platform=node \
  --format=esm --target=node20 --log-level=warning --outfile="$out/client_bench.mjs"
GLIMMET_CLOUD_PROGRAM=${GLIMMET_CLOUD_PROGRAM:-$root/build/bin/glimmet-cloud} node "$out/client_bench.mjs"
