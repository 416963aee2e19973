#!/usr/bin/env bash
# Companions, their drag and the badge notice in headless Chromium, and the
# odds of a revolt that nobody caused.
set -euo pipefail
cd "$(dirname "$0")"
node companion_bench.mjs 2> >(grep -v '^\[pid=' >&2)
echo
echo "## Revolts of fifteen idle companions within an hour"
echo
echo "| Rule | hours ending in a revolt | time to the revolt |"
echo "| --- | --- | --- |"
node revolt_odds.mjs
