#!/bin/bash
# The daily run from the command line against the real score server: korvanta-scores on a
# free loopback port with a temporary SQLite file, and two players (two save folders, so two
# keys) starting `korvanta --headless --daily`. Both play the day's seed (the game's seed in
# --dump-state, the same for both), the first daily game of each key is its ranked attempt
# and a second one of the same key is practice; with the server stopped the game exits 1
# and says why.
# Usage: daily_run_e2e.sh KORVANTA KORVANTA-SCORES
set -u
game=$1
server=$2
work=$(mktemp -d /tmp/korvanta_daily_e2e.XXXXXX)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "daily_run_e2e: $*" >&2
    [ -f "$work/server.log" ] && sed 's/^/  server: /' "$work/server.log" >&2
    exit 1
}

for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 30000))
    "$server" --listen "127.0.0.1:$port" --db "$work/scores.sqlite" --workers 2 \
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

# A daily game from the command line, a few frames played; its state in $work/NAME.json.
daily() {
    local save=$1 name=$2
    mkdir -p "$work/$save/data"
    SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    timeout 60 "$game" --headless --daily --frames 120 --save-dir "$work/$save" \
        --score-service "$url" --dump-state "$work/$name.json" >"$work/$name.log" 2>&1
}
# A field of the dump's "game" object.
field() {
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["game"][sys.argv[2]])' \
        "$work/$1.json" "$2"
}

daily ada first || { cat "$work/first.log" >&2; fail "Ada's daily run did not begin"; }
daily bob second || { cat "$work/second.log" >&2; fail "Bob's daily run did not begin"; }
daily ada again || { cat "$work/again.log" >&2; fail "Ada's second daily run did not begin"; }
for run in first second again; do
    grep -q '"state": 2,' "$work/$run.json" || fail "$run: not playing: $(cat "$work/$run.json")"
    [ "$(field $run origin)" = daily ] || fail "$run: not a daily game: $(cat "$work/$run.json")"
done
[ "$(field first seed)" = "$(field second seed)" ] ||
    fail "two players' daily games of one day have different seeds"
[ "$(field first seed)" = "$(field again seed)" ] || fail "a second daily game has another seed"
[ "$(field first daily)" = "$(date -u +%F)" ] || fail "the day is not today's (UTC)"
[ "$(field first attempt)" = ranked ] || fail "Ada's first daily game is not ranked"
[ "$(field second attempt)" = ranked ] || fail "Bob's first daily game is not ranked"
[ "$(field again attempt)" = practice ] || fail "Ada's second daily game is not practice"

# No service, no daily run: the program ends with 1 and the reason.
kill "$server_pid"
wait "$server_pid" 2>/dev/null
server_pid=
daily ada offline && fail "a daily run without a service exited 0"
grep -q "the daily run cannot begin: " "$work/offline.log" ||
    fail "no reason was given: $(cat "$work/offline.log")"
echo "daily_run_e2e: two players on the day's seed, ranked then practice; offline refused"
