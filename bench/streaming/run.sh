#!/usr/bin/env bash
# Streamed replies in headless Chromium against the real server, its cloud
# service and the provider fakes (see ui_streams.mjs). BENCH_ROUNDS sizes the
# first part. Prints Markdown.
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
[[ -f $root/dist/app.html ]] || (cd "$root/ui" && npm run --silent build >/dev/null)
node ui_streams.mjs
