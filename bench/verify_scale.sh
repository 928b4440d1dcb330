#!/usr/bin/env bash
# Verified runs a second with 1, 2 and 4 `korvanta-scores --verify-only` processes taking the
# queue from one PostgreSQL, each connected over TCP as a process on another machine would
# be. A serving process with no verifiers of its own takes RUNS real recordings (made by the
# game beforehand, bench/make_recordings.sh) through check, submit and upload; then the
# verify-only processes start, and the time until the queue is empty (as the serving
# process's /health tells it) gives the rate. Run it under scripts/throwaway-postgres.sh:
#   bash scripts/throwaway-postgres.sh bash bench/verify_scale.sh BUILD_DIR [RUNS] [WORKERS]
# WORKERS: verifiers in each process (default 2, the service's default).
set -euo pipefail
build=$(realpath "${1:?usage: verify_scale.sh BUILD_DIR [RUNS] [WORKERS]}")
runs=${2:-400}
workers=${3:-2}
db=${KORVANTA_TEST_PG_URL:?run it under scripts/throwaway-postgres.sh}
work=$(mktemp -d /tmp/korvanta-verify-scale.XXXXXX)
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT
bash "$(dirname "$0")/make_recordings.sh" "$build" "$work/runs" 24 12000
port=$((20000 + RANDOM % 10000))
"$build/korvanta-scores" --listen "127.0.0.1:$port" --db "$db" --verify-workers 0 \
    --trusted-proxy 127.0.0.1/32 --rate-limit 1000000 --uploads-per-minute 1000000 \
    --checks-per-minute 1000000 --check-quota 1000000 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do
    curl -s -m 1 -o /dev/null "http://127.0.0.1:$port/health" && break
    sleep 0.1
done
queued() { curl -s -m 5 "http://127.0.0.1:$port/health" | sed -n 's/^queued runs: \([0-9]*\),.*/\1/p'; }

echo "processes  verifiers  runs  seconds  runs/s"
for processes in 1 2 4; do
    python3 - "$port" "$runs" "$work/runs" "$(dirname "$(realpath "$0")")" <<'PY'
import glob, random, string, sys, urllib.request
port, count, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
sys.path.insert(0, sys.argv[4])
from launch_players import encode
base = f"http://127.0.0.1:{port}/cgi/version.pl"
def get(url, data=None):
    request = urllib.request.Request(url, data=data)
    request.add_header("X-Forwarded-For", f"198.51.100.{random.randrange(1, 255)}")
    with urllib.request.urlopen(request, timeout=10) as reply:
        return reply.read().decode()
recordings = [(open(f, "rb").read(), open(f[:-5] + ".score").read().strip())
              for f in sorted(glob.glob(folder + "/*.krun"))]
for i in range(count):
    recording, score = recordings[i % len(recordings)]
    p = get(base + "?version&prg=Korvanta").split("|")[4]
    name = "".join(random.choice(string.ascii_letters) for _ in range(8))
    text = f"type=0|name={name}|score={score}|key=K|p={p}|add=Peru|z="
    text += "0" * (-len(text) % 5)
    assert get(base + "?hs&prg=Korvanta&inf=" + encode(text)).startswith("OK")
    assert get(base + f"?run&prg=Korvanta&p={p}", data=recording) == "OK"
PY
    [ "$(queued)" = "$runs" ] || { echo "verify_scale: $(queued) runs queued, not $runs" >&2; exit 1; }
    start=$(date +%s.%N)
    for i in $(seq "$processes"); do
        "$build/korvanta-scores" --verify-only --verify-workers "$workers" --db "$db" \
            2>>"$work/verifier-$i.log" &
        pids+=($!)
    done
    while [ "$(queued)" != 0 ]; do sleep 0.2; done
    seconds=$(python3 -c "import time; print(f'{time.time() - $start:.1f}')")
    stop_all
    printf '%9d  %9d  %4d  %7s  %6.1f\n' "$processes" "$((processes * workers))" "$runs" "$seconds" \
        "$(python3 -c "print($runs / $seconds)")"
done
verified=$(cat "$work"/verifier-*.log | grep -c ' verified (' || true)
echo "verify_scale: $verified of $((runs * 3)) runs verified (the verifiers' logs say why any other was refused)" >&2
kill "$server"
wait "$server" 2>/dev/null || true
