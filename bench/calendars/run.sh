#!/usr/bin/env bash
# Linked calendars against the loopback Google fakes and the real API
# service: synchronising five accounts beside a raw fetch of the same relay
# requests (Node), then the panel drawing 500 events beside one frame and
# the real UI left idle (Chromium). BENCH_ROUNDS and BENCH_IDLE_MS size it.
# Prints Markdown.
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$root/ui/node_modules/.bin/esbuild" sync_bench.ts --bundle --platform=node \
  --format=esm --target=node20 --log-level=warning --outfile="$out/sync_bench.mjs" \
  "--define:import.meta.env={}"
GLIMMET_BIN_DIR=${GLIMMET_BIN_DIR:-$root/build/bin} node "$out/sync_bench.mjs"
echo
node ui_bench.mjs
