#!/usr/bin/env bash
# The daily page's opening time beside the Chaos Mode page's, in headless
# Chromium against glimmet-server serving the built UI (dist/).
set -euo pipefail
cd "$(dirname "$0")"
node daily_bench.mjs 2> >(grep -v '^\[pid=' >&2)
