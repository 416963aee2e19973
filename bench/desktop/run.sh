#!/usr/bin/env bash
# The desktop host beside Chromium in app mode, on the same UI from the same
# API service, under Xvfb, in the same run:
#   - first paint: from the moment the program is started to the first
#     contentful paint of its page, as its own web engine timed it (Paint
#     Timing). The host writes that time when GLIMMET_DEN_TRACE_STARTUP=1;
#     Chromium's is read from the page through its DevTools port after the
#     memory sample, so nothing is attached while it starts;
#   - memory of the program with all its helper processes 10 s after start:
#     sums of PSS and of RSS over the process tree, and its physical pages
#     each counted once (tree_memory.py: PSS also moves with what else runs);
#   both for a cold start (a new, empty profile) and a warm one (started
#   again on the profile the cold start left; the system's file cache is warm
#   for both, as a shared machine cannot drop it);
#   - time to serve the largest script from the asset table;
#   - size of the executable with its assets.
# Prints a Markdown report (medians; bench/run keeps it as
# bench/results/desktop.md) and keeps the raw figures in
# bench/results/desktop-raw.txt.
# Usage: bench/desktop/run.sh [runs]   (BUILD_DIR defaults to build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD_DIR:-build}
runs=${1:-${BENCH_RUNS:-5}}
results=bench/results
mkdir -p "$results"

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

host=$build/bin/glimmet-den
# The host calls the API origin it was built with; both programs are served
# by one API service there, so both show the same screen.
api_origin=$(sed -n 's/.*kApiOrigin = "\(.*\)";/\1/p' "$build/desktop/generated/lib/build_settings.hpp")
port=${api_origin##*:}
if ss -ltn "sport = :$port" | grep -q LISTEN; then
  echo "port $port (the host's API origin $api_origin) is taken; stop what listens there" >&2
  exit 1
fi

work=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
SERVICE_ENV=production PORT=$port STATIC_DIR=dist LOG_DIR=$work/logs CLOUD_DATA_DIR=$work/cloud \
  "$build/bin/glimmet-server" >/dev/null 2>&1 &
server=$!
for _ in $(seq 1 100); do curl -sf "http://localhost:$port/app.html" >/dev/null && break; sleep 0.1; done

now_ms() { date +%s%3N; }

tree_pids() {
  local pid=$1
  echo "$pid"
  for child in $(pgrep -P "$pid" || true); do tree_pids "$child"; done
}

# Ten seconds after `start`.
settle() {
  local left=$((10000 - ($(now_ms) - $1)))
  if ((left > 0)); then sleep "$(awk -v ms="$left" 'BEGIN { print ms / 1000 }')"; fi
}

# Asks the program to end (SIGTERM, as a session logout does), then ends
# what is left of its tree.
stop_tree() {
  local pid=$1 pids
  pids=$(tree_pids "$pid")
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL $pids 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# measure_host PROFILE ; prints "first_paint_ms pss_kB rss_kB unique_kB"
measure_host() {
  local profile=$1 start pid paint mem
  start=$(now_ms)
  GLIMMET_DEN_TRACE_STARTUP=1 XDG_DATA_HOME=$profile XDG_CACHE_HOME=$profile \
    "$host" >/dev/null 2>"$work/trace" &
  pid=$!
  settle "$start"
  mem=$(bench/desktop/tree_memory.py "$pid")
  paint=$(awk '$1 == "first-paint-unix-ms" { print $2; exit }' "$work/trace")
  stop_tree "$pid"
  echo "$([ -n "$paint" ] && echo $((paint - start)) || echo -1) $mem"
}

# measure_chromium PROFILE ; prints "first_paint_ms pss_kB rss_kB unique_kB"
measure_chromium() {
  local profile=$1 start pid paint mem
  start=$(now_ms)
  chromium --no-sandbox --no-first-run --no-default-browser-check --disable-sync \
    --user-data-dir="$profile" --remote-debugging-port=0 --window-position=0,0 \
    --window-size=800,625 --app="http://localhost:$port/app.html" >/dev/null 2>&1 &
  pid=$!
  settle "$start"
  mem=$(bench/desktop/tree_memory.py "$pid")
  paint=$(node bench/desktop/chromium_paint.mjs "$profile" 2>/dev/null || echo -1)
  stop_tree "$pid"
  echo "$([ "$paint" -gt 0 ] 2>/dev/null && echo $((paint - start)) || echo -1) $mem"
}

for name in host_cold host_warm chromium_cold chromium_warm; do : >"$work/$name"; done
for i in $(seq 1 "$runs"); do
  rm -rf "$work/profile" && mkdir -p "$work/profile/host" "$work/profile/chromium"
  measure_host "$work/profile/host" >>"$work/host_cold"
  measure_host "$work/profile/host" >>"$work/host_warm"
  measure_chromium "$work/profile/chromium" >>"$work/chromium_cold"
  measure_chromium "$work/profile/chromium" >>"$work/chromium_warm"
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# column FILE N ; the median of column N
column() { cut -d' ' -f"$2" "$1" | median; }
mib() { awk -v kb="$1" 'BEGIN { printf "%.0f", kb / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), a / b }'; }

row() {
  local what=$1 n=$2 unit=$3
  local hc hw cc cw
  hc=$(column "$work/host_cold" "$n") hw=$(column "$work/host_warm" "$n")
  cc=$(column "$work/chromium_cold" "$n") cw=$(column "$work/chromium_warm" "$n")
  if [ "$unit" = MiB ]; then
    echo "| $what, cold | $(mib "$hc") | $(mib "$cc") | $(ratio "$hc" "$cc") |"
    echo "| $what, warm | $(mib "$hw") | $(mib "$cw") | $(ratio "$hw" "$cw") |"
  else
    echo "| $what, cold | $hc | $cc | $(ratio "$hc" "$cc") |"
    echo "| $what, warm | $hw | $cw | $(ratio "$hw" "$cw") |"
  fi
}

strip -o "$work/stripped" "$host"
{
  echo "## desktop — glimmet-den beside chromium --app"
  echo
  echo "$(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, Xvfb, medians of $runs runs"
  echo
  echo "| Measure | glimmet-den | chromium --app | host / chromium |"
  echo "| --- | --- | --- | --- |"
  row "first paint, ms" 1 ms
  row "PSS of the process tree at 10 s, MiB" 2 MiB
  row "RSS of the process tree at 10 s, MiB" 3 MiB
  row "pages of the process tree at 10 s, each once, MiB" 4 MiB
  echo
  echo "Asset serving: $("$build/bin/desktop_asset_bench")"
  echo
  echo "Executable with its assets: $(stat -c %s "$host") bytes ($(stat -c %s "$work/stripped") stripped)"
}
for name in host_cold host_warm chromium_cold chromium_warm; do
  echo "$name (paint_ms pss_kB rss_kB unique_kB): $(paste -sd, "$work/$name")"
done >"$results/desktop-raw.txt"
