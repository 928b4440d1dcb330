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
runs=${2:-400}
workers=${3:-2}
# shellcheck source=bench/verifier_bench.sh
source "$(dirname "$(realpath "$0")")/verifier_bench.sh"
verifier_bench_start "${1:?usage: verify_scale.sh BUILD_DIR [RUNS] [WORKERS]}"

# The games of the three rounds, RUNS each, played ahead.
/usr/bin/python3 - "$port" "$((runs * 3))" "$build" "$here" "$work" "$runs" <<'PY'
import sys
port, count, build, here, work, per_round = sys.argv[1:7]
sys.path.insert(0, here)
import players
games = players.play_ahead(players.Service(port), int(count), build)
per_round = int(per_round)
for r in range(3):
    players.save_games(f"{work}/round-{r + 1}.games", games[r * per_round:(r + 1) * per_round])
PY

echo "processes  verifiers  runs  seconds  runs/s"
round=0
for processes in 1 2 4; do
    round=$((round + 1))
    /usr/bin/python3 - "$port" "$work/round-$round.games" "$here" <<'PY'
import random, sys
port, games, here = sys.argv[1:4]
sys.path.insert(0, here)
import players
service = players.Service(port)
for game in players.load_games(games):
    assert players.send(service, game, f"198.51.100.{random.randrange(1, 255)}") == 200
PY
    [ "$(queued)" = "$runs" ] || { echo "verify_scale: $(queued) runs queued, not $runs" >&2; exit 1; }
    start=$(date +%s.%N)
    for i in $(seq "$processes"); do verify_only "$i" "$workers"; done
    while [ "$(queued)" != 0 ]; do sleep 0.2; done
    seconds=$(python3 -c "import time; print(f'{time.time() - $start:.1f}')")
    stop_all
    printf '%9d  %9d  %4d  %7s  %6.1f\n' "$processes" "$((processes * workers))" "$runs" "$seconds" \
        "$(python3 -c "print($runs / $seconds)")"
done
verified=$(cat "$work"/verifier-*.log | grep -c ' verified (' || true)
echo "verify_scale: $verified of $((runs * 3)) runs verified (the verifiers' logs say why any other was refused)" >&2
