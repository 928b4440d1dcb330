#!/usr/bin/env bash
# The launch-day load test: PLAYERS simulated players online (bench/launch_players.py), each a
# player of its own (an Ed25519 key, docs/players.md) playing games the real game played
# headless beforehand on game numbers the service issued to it; at each game's end it checks,
# sends the signed submission, uploads the recording and reads the page over HTTPS, asks the
# number of its next game, and asks after its run until it is judged; against nginx with TLS
# in front of three korvanta-scores processes on one PostgreSQL, and two `--verify-only`
# processes verifying the runs. Prints p50/p99 of each request, the errors, the verified runs'
# wait from upload to verdict, and the resident memory of each process over the run. Every
# address is on this machine's loopback.
#   KORVANTA_PG_DURABLE=1 bash scripts/throwaway-postgres.sh \
#       bash bench/launch_day.sh BUILD_DIR [SECONDS] [PLAYERS]
# KORVANTA_LAUNCH_VERIFIERS: verifiers in each verify-only process (default 4).
# KORVANTA_LAUNCH_FRAMES: frames of each game played (default 12000, three minutes).
# Needs nginx, openssl, psql and Python's cryptography (Debian's python3-cryptography).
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

"$build/korvanta-scores" admin key "$work/signing.key" >/dev/null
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
        --signing-key "$work/signing.key" --trusted-proxy 127.0.0.1/32 \
        2>"$work/server-$i.log" &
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

echo "launch_day: load before the players: $(uptime)" >&2
started_at=$(date +%s)
processes=()
for i in "${!pids[@]}"; do processes+=("${names[$i]}=${pids[$i]}"); done
/usr/bin/python3 "$here/launch_players.py" "https://localhost:$tls" "$work/cert.pem" "$build" \
    "$players" "$seconds" "${processes[@]}" >"$work/players.json"
echo "launch_day: load at the end: $(uptime)" >&2
# The runs still queued get a minute to be verified, then the wait of every judged run.
queued() {
    curl -s -m 5 "http://127.0.0.1:$base/health" | sed -n 's/^queued runs: \([0-9]*\).*/\1/p'
}
for _ in $(seq 60); do
    [ "$(queued)" = 0 ] && break
    sleep 1
done
psql -Atq -F ' ' "$db" -c "SELECT count(*),
    coalesce(percentile_disc(0.5) WITHIN GROUP (ORDER BY checked - uploaded), 0),
    coalesce(percentile_disc(0.99) WITHIN GROUP (ORDER BY checked - uploaded), 0),
    count(*) FILTER (WHERE r.check_state = 'verified')
    FROM runs JOIN results r ON r.id = runs.result_id
    WHERE checked > 0 AND uploaded >= $started_at" >"$work/waits.txt"
echo "$(queued)" >>"$work/waits.txt"
if grep -q ' refused (' "$work"/verifier-*.log; then
    echo "launch_day: runs refused, the first few:" >&2
    grep -h ' refused (' "$work"/verifier-*.log | head -n 3 >&2
fi
/usr/bin/python3 - "$work/players.json" "$work/waits.txt" <<'PY'
import json, sys
figures = json.load(open(sys.argv[1]))
(verified, p50, p99, marked), (left,) = (line.split() for line in open(sys.argv[2]))
seconds = figures["seconds"]
print(f"{figures['players']} players, {figures['games_ahead']} games played ahead by the real "
      f"game, {figures['mean_game_s'] / 60:.2f} min on average")
print(f"games ended and sent: {figures['games']} in {seconds:.0f} s "
      f"({figures['games'] / seconds:.1f} a second)")
print("request   count    p50 ms   p99 ms   max ms")
for kind in ("check", "submit", "upload", "page", "game", "runstate"):
    r = figures["requests"].get(kind, {"count": 0, "p50_ms": 0, "p99_ms": 0, "max_ms": 0})
    print(f"{kind:8} {r['count']:6} {r['p50_ms']:9.2f} {r['p99_ms']:8.2f} {r['max_ms']:8.1f}")
print("errors:", figures["errors"] or "none")
if figures["setup_errors"]:
    print("errors while the games were played ahead:", figures["setup_errors"])
print(f"verified-run wait (upload to verdict, whole seconds): p50 {p50} s, p99 {p99} s over "
      f"{verified} runs judged ({marked} verified), {left} still queued a minute after the end")
told = figures["told_wait_s"]
print(f"what the players were told (asking every 2 s): {figures['states']}, "
      f"{told['p50']:.1f} s after the upload at p50, {told['p99']:.1f} s at p99; "
      f"{figures['questions_cut_by_the_end']} still asking at the end")
print(f"senders' lag behind the players (p99): {figures['sender_wait_p99_ms']:.1f} ms")
names, samples = figures["memory"]["names"], figures["memory"]["samples"]
second_half = [s for s in samples if s[0] >= seconds / 2]
print("process        MB at 1 min  at half  at end  least..most over the second half")
for i, name in enumerate(names, start=1):
    at = lambda t: next((s[i] for s in samples if s[0] >= t), samples[-1][i]) / 1024
    print(f"{name:14} {at(60):10.1f} {at(seconds / 2):8.1f} {samples[-1][i] / 1024:7.1f}  "
          f"{min(s[i] for s in second_half) / 1024:.1f}..{max(s[i] for s in second_half) / 1024:.1f}")
print("resident memory, KiB, every ten seconds:")
print("seconds", *names)
for row in samples:
    print(*row)
PY
