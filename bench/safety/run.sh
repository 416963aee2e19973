#!/usr/bin/env bash
# Strangers holding memory: 2,000 connections each send a 40 MiB body slowly
# while health checks are timed, against the API service, against nginx
# buffering the same uploads for a backend (the peer), and, when
# BENCH_BEFORE_SERVER names an earlier build of glimmet-server, against that
# one too (stopped once it holds 4 GiB). Prints a Markdown report.
#   BENCH_SECONDS (default 60), BENCH_CONNECTIONS (2000), BENCH_BODY_MIB (40)
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
bin=$root/${BUILD_DIR:-build}/bin
work=$(mktemp -d)
seconds=${BENCH_SECONDS:-60}
connections=${BENCH_CONNECTIONS:-2000}
body=${BENCH_BODY_MIB:-40}
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
ulimit -n 20000

wait_port() { for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null && return; sleep 0.1; done; echo "port $1 never opened" >&2; exit 1; }

# run_service NAME PROGRAM PORT: starts it, loads it, stops it; prints the JSON line.
run_service() {
  local name=$1 program=$2 port=$3
  mkdir -p "$work/$name"
  CLOUD_DATA_DIR="$work/$name/cloud" LOG_DIR="$work/$name/logs" HOST=127.0.0.1 PORT=$port \
    "$program" >"$work/$name/server.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  wait_port "$port"
  node slow_bodies.mjs "$port" "$pid" "$connections" "$body" "$seconds" 4096
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

ours=$(run_service glimmet "$bin/glimmet-server" 3401)
before='{}'
if [ -n "${BENCH_BEFORE_SERVER:-}" ]; then
  before=$(run_service before "$BENCH_BEFORE_SERVER" 3402)
fi

# nginx reads each body (to a temporary file) before passing it on.
mkdir -p "$work/nginx/logs" "$work/nginx/body"
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 1;
worker_rlimit_nofile 20000;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log crit;
events { worker_connections 8000; }
http {
  access_log off;
  client_max_body_size 50m;
  client_body_temp_path $work/nginx/body;
  server {
    listen 127.0.0.1:3404;
    location = /api/diagnostics/health { return 200 '{}'; }
    location / { proxy_pass http://127.0.0.1:3405; }
  }
  server {
    listen 127.0.0.1:3405;
    location / { return 401 '{"error":"AUTH_REQUIRED"}'; }
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
nginx_master=$!
pids+=("$nginx_master")
wait_port 3404
sleep 0.5
nginx_worker=$(pgrep -P "$nginx_master" | head -1)
peer=$(node slow_bodies.mjs 3404 "$nginx_worker" "$connections" "$body" "$seconds" 4096)

node - "$ours" "$before" "$peer" "$connections" "$body" "$seconds" <<'JS'
const [ours, before, peer, connections, body, seconds] = process.argv.slice(2);
const rows = [["glimmet-server", JSON.parse(ours)], ["glimmet-server before the budget", JSON.parse(before)], ["nginx (peer)", JSON.parse(peer)]];
const a = JSON.parse(ours), p = JSON.parse(peer);
console.log(`## Slow large bodies: ${connections} connections x ${body} MiB, ${seconds} s\n`);
console.log("| server | peak RSS (MiB) | health p50 / p99 / max (ms) | health answered / failed | uploads refused 503 | stopped by the 4 GiB guard at |");
console.log("|---|---|---|---|---|---|");
for (const [name, r] of rows) {
  if (!r.health) continue;
  console.log(`| ${name} | ${r.peakRssMiB} | ${r.health.p50ms} / ${r.health.p99ms} / ${r.health.maxMs} | ${r.health.answered} / ${r.health.failed} | ${r.uploads.refused503} | ${r.stoppedByGuardAtSeconds ?? "-"} |`);
}
console.log(`\nRatio glimmet-server / nginx: peak RSS ${(a.peakRssMiB / p.peakRssMiB).toFixed(2)}, health p99 ${(a.health.p99ms / p.health.p99ms).toFixed(2)}.`);
JS
