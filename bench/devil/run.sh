#!/usr/bin/env bash
# Devil mode's boss click beside a bare button, in headless Chromium (needs
# the built UI's stylesheets in dist/).
set -euo pipefail
cd "$(dirname "$0")"
node devil_bench.mjs 2> >(grep -v '^\[pid=' >&2)
