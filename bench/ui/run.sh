#!/usr/bin/env bash
# The UI's first-load cost: compressed size of the JavaScript and CSS the sign-in
# screen needs, and navigation → sign-in screen in headless Chromium (median of
# BENCH_RUNS, default 10) against the real server. Prints a Markdown report.
# BENCH_BLOCK_GSI=1 refuses the identity client script (unreachable here anyway).
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
[[ -f $root/dist/app.html ]] || (cd "$root/ui" && npm run --silent build >/dev/null)
node first_load.mjs
