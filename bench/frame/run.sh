#!/usr/bin/env bash
# The API service frame under load, beside the Node.js server it replaces and
# nginx (the practical limit of this machine): health throughput and p99,
# authenticated unknown path (token check + 404), and memory with 1,000 idle
# keep-alive connections. Prints a Markdown report.
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
bin=$root/${BUILD_DIR:-build}/bin
work=$(mktemp -d)
duration=${BENCH_SECONDS:-10}
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

wait_port() { for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/"$1") 2>/dev/null && return; sleep 0.1; done; echo "port $1 never opened" >&2; exit 1; }

# Identity provider fake: its key set and a token it signed.
"$bin/glimmet-fakes" >"$work/fakes.out" &
pids+=($!)
for _ in $(seq 100); do grep -q '^TOKEN=' "$work/fakes.out" 2>/dev/null && break; sleep 0.1; done
# shellcheck disable=SC1091
source <(sed 's/^/export /' "$work/fakes.out")

IDENTITY_JWKS_URL=$JWKS_URL IDENTITY_ISSUER=$ISSUER IDENTITY_AUDIENCE=$AUDIENCE \
  SERVICE_ENV=production STATIC_DIR="$root/dist" LOG_DIR="$work/logs" HOST=127.0.0.1 PORT=3201 \
  "$bin/glimmet-server" >"$work/glimmet.log" &
glimmet_pid=$!
pids+=($glimmet_pid)
PORT=3202 node node_peer.mjs >"$work/node.log" &
pids+=($!)

health=$(curl -s http://127.0.0.1:3201/api/diagnostics/health 2>/dev/null || true)
wait_port 3201
health=$(curl -s http://127.0.0.1:3201/api/diagnostics/health)
mkdir -p "$work/nginx/logs"
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 4096; }
http {
  access_log $work/nginx/logs/access.log;
  server {
    listen 127.0.0.1:3203;
    location = /api/diagnostics/health {
      default_type "application/json; charset=utf-8";
      return 200 '$health';
    }
  }
}
CONF
nginx -p "$work/nginx" -c "$work/nginx/nginx.conf" -g 'daemon off;' &
pids+=($!)
wait_port 3202
wait_port 3203

# wrk: requests/s and the 99th percentile latency in ms.
measure() {
  local out
  out=$(wrk -t1 -c64 -d"${duration}s" --latency "$@")
  local rps p99
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1=="99%" {v=$2; if (v ~ /us$/) {sub(/us/,"",v); v=v/1000} else if (v ~ /ms$/) {sub(/ms/,"",v)} else if (v ~ /s$/) {sub(/s/,"",v); v=v*1000}; print v}' <<<"$out")
  echo "$rps $p99"
}

read -r g_rps g_p99 < <(measure http://127.0.0.1:3201/api/diagnostics/health)
read -r n_rps n_p99 < <(measure http://127.0.0.1:3202/api/diagnostics/health)
read -r x_rps x_p99 < <(measure http://127.0.0.1:3203/api/diagnostics/health)

auth=(-H "Authorization: Bearer $TOKEN")
[ "$(curl -s -o /dev/null -w '%{http_code}' "${auth[@]}" http://127.0.0.1:3201/api/unknown)" = 404 ]
[ "$(curl -s -o /dev/null -w '%{http_code}' "${auth[@]}" http://127.0.0.1:3202/api/unknown)" = 404 ]
read -r ga_rps ga_p99 < <(measure "${auth[@]}" http://127.0.0.1:3201/api/unknown)
read -r na_rps na_p99 < <(measure "${auth[@]}" http://127.0.0.1:3202/api/unknown)

# Memory: a fresh server, 1,000 idle keep-alive connections held open.
LOG_DIR="$work/logs2" HOST=127.0.0.1 PORT=3204 "$bin/glimmet-server" >/dev/null &
mem_pid=$!
pids+=($mem_pid)
wait_port 3204
rss_before=$(awk '/VmRSS/ {print $2}' /proc/$mem_pid/status)
node idle_connections.mjs 3204 1000 4 >"$work/idle.out" &
idle_pid=$!
sleep 3
rss_idle=$(awk '/VmRSS/ {print $2}' /proc/$mem_pid/status)
wait $idle_pid
peak=$(awk '/VmHWM/ {print $2}' /proc/$mem_pid/status)
logged=$(grep -c 'GET /api/diagnostics/health 200' "$work/glimmet.log" || true)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
cat <<REPORT
# API service frame ($(date -u +%F), $(nproc) cores, wrk -t1 -c64 -d${duration}s)

| Measure | glimmet-server | Node.js http | nginx | glimmet / Node | glimmet / nginx |
| --- | --- | --- | --- | --- | --- |
| GET /api/diagnostics/health, requests/s | $g_rps | $n_rps | $x_rps | $(ratio "$g_rps" "$n_rps") | $(ratio "$g_rps" "$x_rps") |
| GET /api/diagnostics/health, p99 ms | $g_p99 | $n_p99 | $x_p99 | | |
| Authenticated unknown path (RS256 + 404), requests/s | $ga_rps | $na_rps | — | $(ratio "$ga_rps" "$na_rps") | |
| Authenticated unknown path, p99 ms | $ga_p99 | $na_p99 | — | | |

Request log lines written by glimmet-server during the health run: $logged (one per request).

Memory of a fresh glimmet-server: $((rss_before / 1024)) MB at rest, $((rss_idle / 1024)) MB with $(cut -d= -f2 "$work/idle.out") idle keep-alive connections open, peak $((peak / 1024)) MB.
REPORT
