# shellcheck shell=bash
# Sourced by the verifier benchmarks: a serving process on the throw-away PostgreSQL with no
# verifiers of its own and no limits a benchmark's players would meet, the processes a
# benchmark starts (stopped on its exit), and the queue as the service's /health tells it.
# After verifier_bench_start BUILD [SERVER OPTIONS...]: $build, $db, $work, $here, $port.
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}

verifier_bench_start() {
    build=$(realpath "$1")
    shift
    db=${KORVANTA_TEST_PG_URL:?run it under scripts/throwaway-postgres.sh}
    # shellcheck disable=SC2034  # for the script that sources this
    here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
    work=$(mktemp -d /tmp/korvanta-verifier-bench.XXXXXX)
    trap 'stop_all; kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true
          rm -rf "$work"' EXIT
    "$build/korvanta-scores" admin key "$work/signing.key" >/dev/null
    port=$((20000 + RANDOM % 10000))
    "$build/korvanta-scores" --listen "127.0.0.1:$port" --db "$db" --verify-workers 0 \
        --signing-key "$work/signing.key" --trusted-proxy 127.0.0.1/32 --rate-limit 1000000 \
        --uploads-per-minute 1000000 --checks-per-minute 1000000 --check-quota 1000000 \
        --games-per-minute 1000000 "$@" 2>"$work/server.log" &
    server=$!
    for _ in $(seq 100); do
        curl -s -m 1 -o /dev/null "http://127.0.0.1:$port/health" && return 0
        sleep 0.1
    done
    echo "the service did not start: $(cat "$work/server.log")" >&2
    return 1
}

queued() { curl -s -m 5 "http://127.0.0.1:$port/health" | sed -n 's/^queued runs: \([0-9]*\),.*/\1/p'; }

# verify_only I WORKERS: the I-th verify-only process, its log in $work/verifier-I.log.
verify_only() {
    "$build/korvanta-scores" --verify-only --verify-workers "$2" --db "$db" \
        2>>"$work/verifier-$1.log" &
    pids+=($!)
}
