#!/usr/bin/env bash
# Tool cards in headless Chromium: re-rendering a 200-message conversation
# with 20 cards, and one tick of the shared clock ticker with 20 world clocks,
# each against one 60 Hz frame (16.7 ms). Prints Markdown.
set -euo pipefail
cd "$(dirname "$0")"
node tools_bench.mjs
