#!/usr/bin/env bash
# Weather and maps cards in headless Chromium: a weather card drawn from the
# Open-Meteo fake's answers, the requests a reopened card costs, and the
# nearby place list from 5,000 Overpass elements. Prints Markdown.
set -euo pipefail
cd "$(dirname "$0")"
node places_bench.mjs
