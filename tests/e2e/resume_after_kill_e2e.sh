#!/bin/bash
# A game resumed after the program was left in the middle of it survives a crash: the real
# program, headless, is killed (SIGKILL) at random moments after it resumed the game, and
# each next start comes back to that game, paused, with its level, score, lives and walk.
# Usage: resume_after_kill_e2e.sh KORVANTA [KILLS]
set -u
game=$1
kills=${2:-50}
work=$(mktemp -d /tmp/korvanta_resume_e2e.XXXXXX)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "resume_after_kill_e2e: $*" >&2
    exit 1
}
save=$work/save
mkdir -p "$save/data"
# What a start brings back, without the pid and the frame count.
state() {
    "$game" --headless --save-dir "$save" --frames 3 --dump-state "$work/state.json" \
        >/dev/null 2>&1 || fail "a start did not run"
    python3 - "$work/state.json" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
print(" ".join(f"{k}={s[k]}" for k in ("state", "level", "score", "lives", "energy", "scroll_distance")))
PY
}

# A game walked right for a while (the stepped clock runs as fast as it can), then ended by a
# stop signal, which keeps it for the next start.
printf '1 down 205\n' >"$work/walk.rec"
"$game" --headless --start --seed 4 --save-dir "$save" --replay "$work/walk.rec" \
    --frames 400000 >/dev/null 2>&1 &
pid=$!
sleep 0.3
kill -TERM "$pid"
wait "$pid" 2>/dev/null
pid=
kept=$(state)
case "$kept" in
state=12\ level=1\ *) ;;
*) fail "the game was not kept for the next start: $kept" ;;
esac

for i in $(seq "$kills"); do
    "$game" --headless --save-dir "$save" >/dev/null 2>&1 &
    pid=$!
    sleep "0.$(printf '%03d' $((RANDOM % 400)))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
    now=$(state)
    [ "$now" = "$kept" ] || fail "after kill $i the start brought back '$now', not '$kept'"
done
echo "resume_after_kill_e2e: $kills kills after the resume, each next start back in the game ($kept)"
