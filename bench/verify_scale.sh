#!/usr/bin/env bash
# Verified runs a second with 1, 2 and 4 `korvanta-scores --verify-only` processes taking the
# queue from one PostgreSQL, each connected over TCP as a process on another machine would
# be. A serving process with no verifiers of its own takes RUNS players' games (each a key of
# its own, a game number from the service, the real game's recording of a three-minute game
# played on it headless beforehand: bench/players.py) through check, signed submit and
# upload; then the verify-only processes start, and the time until the queue is empty (as
# the serving process's /health tells it) gives the rate. The games are played once for the
# three rounds, and sent no sooner than three minutes after their numbers' issue (the
# service refuses a game played longer than the time since). Needs Python's cryptography
# (Debian's python3-cryptography). Run it under scripts/throwaway-postgres.sh:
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
"$build/korvanta-scores" admin key "$work/signing.key" >/dev/null
port=$((20000 + RANDOM % 10000))
"$build/korvanta-scores" --listen "127.0.0.1:$port" --db "$db" --verify-workers 0 \
    --signing-key "$work/signing.key" --trusted-proxy 127.0.0.1/32 --rate-limit 1000000 \
    --uploads-per-minute 1000000 --checks-per-minute 1000000 --check-quota 1000000 \
    --games-per-minute 1000000 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do
    curl -s -m 1 -o /dev/null "http://127.0.0.1:$port/health" && break
    sleep 0.1
done
queued() { curl -s -m 5 "http://127.0.0.1:$port/health" | sed -n 's/^queued runs: \([0-9]*\),.*/\1/p'; }
here=$(dirname "$(realpath "$0")")

# The games of the three rounds, RUNS each, played ahead.
/usr/bin/python3 - "$port" "$((runs * 3))" "$build" "$here" "$work" "$runs" <<'PY'
import sys, time, urllib.request
port, count, build, here, work, per_round = sys.argv[1:7]
sys.path.insert(0, here)
import players
people = [players.Player(players.letters_name(i, "Run")) for i in range(int(count))]
def get(target):
    with urllib.request.urlopen(f"http://127.0.0.1:{port}" + target, timeout=10) as reply:
        return reply.read().decode()
games = [players.Game(person, get(person.game_target())) for person in people]
missing = players.record(build, games, 12000)
games = [game for game in games if game.recording is not None]
if missing or not games:
    sys.exit(f"verify_scale: {missing} games left no recording of their number")
per_round = int(per_round)
for r in range(3):
    players.save_games(f"{work}/round-{r + 1}.games", games[r * per_round:(r + 1) * per_round])
wait = max(game.ready_at() for game in games) - time.time()
print(f"verify_scale: {len(games)} games of {sum(g.played for g in games) / len(games) / 60:.1f}"
      f" min on average played ahead; {max(0, wait):.0f} s until they may be sent",
      file=sys.stderr)
time.sleep(max(0, wait))
PY

echo "processes  verifiers  runs  seconds  runs/s"
round=0
for processes in 1 2 4; do
    round=$((round + 1))
    /usr/bin/python3 - "$port" "$work/round-$round.games" "$here" <<'PY'
import random, sys, urllib.request
port, games, here = sys.argv[1:4]
sys.path.insert(0, here)
import players
def get(target, data=None):
    request = urllib.request.Request(f"http://127.0.0.1:{port}" + target, data=data)
    request.add_header("X-Forwarded-For", f"198.51.100.{random.randrange(1, 255)}")
    with urllib.request.urlopen(request, timeout=10) as reply:
        return reply.read().decode()
for game in players.load_games(games):
    p = players.check_value(get(players.BASE + "version&prg=Korvanta"))
    assert get(game.submission_target(p)).startswith("OK")
    assert get(players.upload_target(p), data=game.recording) == "OK"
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
