#!/usr/bin/env bash
# Media cards in headless Chromium: how soon each card's loader shows (its
# chunk fetched, and drawn again), the requests twenty media cards cost
# when opened again, and a film's OMDb requests. Prints Markdown.
set -euo pipefail
cd "$(dirname "$0")"
node media_bench.mjs
