#!/usr/bin/env bash
# The public shared-Box page beside the workspace: compressed bytes of the
# scripts and styles each page loads before its content shows, and navigation
# → content in headless Chromium (median of BENCH_RUNS, default 10) against
# the real server. Prints a Markdown report.
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
[[ -f $root/dist/app.html ]] || (cd "$root/ui" && npm run --silent build >/dev/null)
node public_first_render.mjs
