#!/usr/bin/env bash
# Companions, their drag and the badge notice in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"
node companion_bench.mjs
