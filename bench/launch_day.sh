#!/usr/bin/env bash
# The launch-day load test: PLAYERS simulated players online (bench/launch_players.py), each
# playing a game as long as a real recording the game made beforehand
# (bench/make_recordings.sh), then checking, submitting, uploading the recording and reading
# the page over HTTPS, against nginx with TLS in front of three korvanta-scores processes on one
# PostgreSQL, and two `--verify-only` processes verifying the runs. Prints p50/p99 of each
# request, the errors, the verified runs' wait from upload to verdict, and the resident memory
# of each process over the run. Every address is on this machine's loopback.
#   KORVANTA_PG_DURABLE=1 bash scripts/throwaway-postgres.sh \
#       bash bench/launch_day.sh BUILD_DIR [SECONDS] [PLAYERS]
# KORVANTA_LAUNCH_VERIFIERS: verifiers in each verify-only process (default 4).
set -euo pipefail
build=$(realpath "${1:?usage: launch_day.sh BUILD_DIR [SECONDS] [PLAYERS]}")
seconds=${2:-600}
players=${3:-10000}
verifiers=${KORVANTA_LAUNCH_VERIFIERS:-4}
db=${KORVANTA_TEST_PG_URL:?run it under scripts/throwaway-postgres.sh}
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d /tmp/korvanta-launch.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
    [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

bash "$here/make_recordings.sh" "$build" "$work/runs" 48 12000
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
    -subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1 \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null

# Ports below the ephemeral range, which the players' own connections take.
base=$((20000 + RANDOM % 10000))
upstreams=
names=()
for i in 0 1 2; do
    port=$((base + i))
    "$build/korvanta-scores" --listen "127.0.0.1:$port" --db "$db" --verify-workers 0 \
        --trusted-proxy 127.0.0.1/32 2>"$work/server-$i.log" &
    pids+=($!)
    names+=("server-$port")
    upstreams+="        server 127.0.0.1:$port;"$'\n'
    for _ in $(seq 100); do
        curl -s -m 1 -o /dev/null "http://127.0.0.1:$port/health" && break
        sleep 0.1
    done
done
for i in 1 2; do
    "$build/korvanta-scores" --verify-only --verify-workers "$verifiers" --db "$db" \
        2>"$work/verifier-$i.log" &
    pids+=($!)
    names+=("verifier-$i")
done

# nginx as packaging/korvanta-scores.nginx sets it up, on a port of its own.
tls=$((base + 5))
cat >"$work/nginx.conf" <<EOF
worker_processes 4;
worker_rlimit_nofile 65536;
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
events { worker_connections 16384; }
http {
    access_log off;
    client_body_temp_path $work/body;
    proxy_temp_path $work/proxy;
    upstream korvanta_scores {
$upstreams        keepalive 32;
    }
    limit_conn_zone \$binary_remote_addr zone=korvanta_per_address:10m;
    server {
        listen 127.0.0.1:$tls ssl;
        server_name localhost;
        ssl_certificate $work/cert.pem;
        ssl_certificate_key $work/key.pem;
        ssl_protocols TLSv1.2 TLSv1.3;
        client_header_timeout 10s;
        client_body_timeout 10s;
        send_timeout 10s;
        keepalive_timeout 15s;
        large_client_header_buffers 4 8k;
        client_max_body_size 256k;
        client_body_buffer_size 256k;
        limit_conn korvanta_per_address 32;
        location / {
            proxy_pass http://korvanta_scores;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header Host \$host;
            proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
            proxy_set_header X-Forwarded-Proto \$scheme;
            proxy_connect_timeout 5s;
            proxy_read_timeout 15s;
        }
    }
}
EOF
nginx -p "$work" -c "$work/nginx.conf"
for _ in $(seq 50); do
    curl -s -m 1 --cacert "$work/cert.pem" -o /dev/null "https://localhost:$tls/health" && break
    sleep 0.1
done

# Resident memory of every korvanta-scores process every ten seconds.
(
    echo "seconds ${names[*]}"
    started=$(date +%s)
    while :; do
        line="$(( $(date +%s) - started ))"
        for pid in "${pids[@]}"; do
            line+=" $(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)"
        done
        echo "$line"
        sleep 10
    done
) >"$work/memory.txt" &
sampler=$!
started_at=$(date +%s)
python3 "$here/launch_players.py" "https://localhost:$tls" "$work/cert.pem" "$work/runs" \
    "$players" "$seconds" >"$work/players.json"
kill "$sampler"
# The runs still queued get a minute to be verified, then the wait of every verified run.
for _ in $(seq 60); do
    [ "$(psql -Atq "$db" -c 'SELECT count(*) FROM run_queue')" = 0 ] && break
    sleep 1
done
psql -Atq -F ' ' "$db" -c "SELECT count(*),
    coalesce(percentile_disc(0.5) WITHIN GROUP (ORDER BY checked - uploaded), 0),
    coalesce(percentile_disc(0.99) WITHIN GROUP (ORDER BY checked - uploaded), 0),
    (SELECT count(*) FROM run_queue),
    count(*) FILTER (WHERE r.check_state = 'verified')
    FROM runs JOIN results r ON r.id = runs.result_id
    WHERE checked > 0 AND uploaded >= $started_at" >"$work/waits.txt"
echo "resident memory, KiB:"
cat "$work/memory.txt"
python3 - "$work/players.json" "$work/memory.txt" "$work/waits.txt" "$seconds" <<'PY'
import json, sys
figures = json.load(open(sys.argv[1]))
rows = [line.split() for line in open(sys.argv[2])]
names, samples = rows[0][1:], [[int(v) for v in row] for row in rows[1:] if len(row) == len(rows[0])]
verified, p50, p99, left, marked = open(sys.argv[3]).read().split()
seconds = float(sys.argv[4])
print(f"games played to their end and sent: {figures['games']} in {seconds:.0f} s "
      f"({figures['games'] / seconds:.1f} a second)")
print("request   count    p50 ms   p99 ms   max ms")
for kind in ("check", "submit", "upload", "page"):
    r = figures["requests"].get(kind, {"count": 0, "p50_ms": 0, "p99_ms": 0, "max_ms": 0})
    print(f"{kind:8} {r['count']:6} {r['p50_ms']:9.2f} {r['p99_ms']:8.2f} {r['max_ms']:8.1f}")
print("errors:", figures["errors"] or "none")
print(f"verified-run wait (upload to verdict, whole seconds): p50 {p50} s, p99 {p99} s over "
      f"{verified} runs judged ({marked} verified), {left} still queued a minute after the end")
print(f"senders' lag behind the players (p99): {figures['sender_wait_p99_ms']:.1f} ms")
half = [s for s in samples if s[0] >= seconds / 2]
print("process        MB at 1 min  at half  at end  least..most over the second half")
for i, name in enumerate(names, start=1):
    at = lambda t: next((s[i] for s in samples if s[0] >= t), samples[-1][i]) / 1024
    print(f"{name:14} {at(60):10.1f} {at(seconds / 2):8.1f} {samples[-1][i] / 1024:7.1f}  "
          f"{min(s[i] for s in half) / 1024:.1f}..{max(s[i] for s in half) / 1024:.1f}")
PY
