# Sourced by the end-to-end tests: start_score_server SERVER WORK starts the score service
# on a free port (a few tried from a random start until it stays up on one) with the
# database, signing key and log in WORK, and sets server_pid and url. The caller defines
# fail and stops server_pid on exit.
start_score_server() {
    local server=$1 work=$2 attempt
    # A sanitized verifier reserves terabytes of address space: no memory limit will do.
    local extra=()
    [ -n "${KORVANTA_SANITIZED:-}" ] && extra=(--verify-memory 0)
    for attempt in 1 2 3 4 5 6 7 8; do
        port=$((20000 + RANDOM % 30000))
        "$server" --listen "127.0.0.1:$port" --db "$work/scores.sqlite" --workers 2 "${extra[@]}" \
            --signing-key "$work/service.key" \
            2>"$work/server.log" &
        server_pid=$!
        for _ in $(seq 50); do
            curl -s -m 2 -o /dev/null "http://127.0.0.1:$port/cgi/version.pl?prg=Korvanta&show&type=0" &&
                break
            kill -0 "$server_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$server_pid" 2>/dev/null && break
        wait "$server_pid" 2>/dev/null
        server_pid=
    done
    [ -n "$server_pid" ] || fail "the score server did not start"
    url="http://127.0.0.1:$port"
}
