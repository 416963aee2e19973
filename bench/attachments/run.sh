#!/usr/bin/env bash
# Attachments in headless Chromium (a 25 MB file to its chip and to its
# request body, beside naive peers) and the feedback dashboard's pass over
# 10,000 records.
set -euo pipefail
cd "$(dirname "$0")"
echo '```'
node attach_bench.mjs 2> >(grep -v '^\[pid=' >&2)
echo '```'
echo
echo "## Dashboard figures"
echo
echo "| Records | one pass | naive peer | peer / ours |"
echo "| --- | --- | --- | --- |"
node dashboard_aggregate.mjs
