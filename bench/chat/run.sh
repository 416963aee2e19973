#!/usr/bin/env bash
# The chat in headless Chromium against the real server, cloud service and
# provider fakes: Send → ten placeholders, last answer → its card, and a
# 300-turn conversation's open time and scrolling frame rate. BENCH_ROUNDS
# (default 20) and BENCH_LONG_TURNS (default 300) size it. Prints Markdown.
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
[[ -f $root/dist/app.html ]] || (cd "$root/ui" && npm run --silent build >/dev/null)
node chat_bench.mjs
