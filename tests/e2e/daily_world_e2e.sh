#!/bin/bash
# The daily run from the command line against the real score server: korvanta-scores on a
# free loopback port with a temporary SQLite file, and two players (two save folders, so two
# keys) starting `korvanta --headless --daily`. Both play the day's seed (the game's seed in
# --dump-state, the same for both), the first daily game of each key is its ranked attempt
# and a second one of the same key is practice; with the server stopped the game exits 1
# and says why. Then the high-score screen's world view, opened by keys: this week's board
# loads from the server (the result of a game sent and verified before), WATCH plays its run
# to the end and comes back to the list, and with the server stopped the view says it is
# offline.
# Usage: daily_world_e2e.sh KORVANTA KORVANTA-SCORES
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
    echo "daily_world_e2e: $*" >&2
    [ -f "$work/server.log" ] && sed 's/^/  server: /' "$work/server.log" >&2
    exit 1
}

players="$(dirname "$0")/players.py"
# shellcheck source=score_server.sh
. "$(dirname "$0")/score_server.sh"

# The service's key and Cy's, made of fixed words, and a game number the service issued to
# Cy in November 2023 (signed here with the service's key, as the service signs the numbers
# it issues): Cy's game below is that player's game, the same every time, and its recording
# is taken (a game of no player's key takes none).
python3 "$players" key service "the e2e service" "$work/service.key"
python3 "$players" key player "the e2e player Cy" "$work/cy.key"
"$game" --save-dir "$work/cy" --import-player "$work/cy.key" >"$work/import.log" 2>&1 ||
    fail "Cy's key was not taken: $(cat "$work/import.log")"
python3 "$players" number "$work/service.key" "$work/cy.key" 1012 1700000000 \
    "$work/cy/data/game.num"
# Every place of the table below nothing: Cy's score is entered and offered.
python3 "$players" records "$work/cy/data/records.dat" -1

start_score_server "$server" "$work"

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

# A game of Cy's whose score enters the table, sent with its recording (game number 1012
# plays the same every time): fire held, walking right in short stretches, each ending in a
# jump; then Esc, the pointer onto YES and Enter, the name "Cy", down past the country to OK,
# Enter, and YES to send.
keys() { # FILE, then "FRAME down|up|text CODE" lines on standard input
    cat >"$1"
}
{
    echo "5 down 29"
    f=10
    for _ in $(seq 60); do
        echo "$f down 205"; echo "$((f + 25)) up 205"; echo "$((f + 26)) down 200"
        echo "$((f + 30)) up 200"; f=$((f + 40))
    done
    echo "$f up 29"
    f=$((f + 10))
    for key in 1 mouse 28 46:C 21:y 28 208 208 28 28; do
        if [ "$key" = mouse ]; then
            # The pointer onto YES of "Exit To Menu?", whichever button it opens on.
            echo "$f mouse 0.453 0.610"
            f=$((f + 4))
            continue
        fi
        code=${key%%:*}
        echo "$f down $code"
        [ "$key" != "$code" ] && echo "$f text ${key#*:}"
        echo "$((f + 1)) up $code"
        f=$((f + 4))
    done
} | keys "$work/cy.keys"
mkdir -p "$work/cy/data"
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} timeout 120 "$game" --headless --start --frames 200000 --save-dir "$work/cy" --score-service "$url" --replay "$work/cy.keys" >"$work/cy.log" 2>&1 ||
    { cat "$work/cy.log" >&2; fail "Cy's game failed"; }
for _ in $(seq 100); do
    board=$(curl -s -m 5 "$url/cgi/version.pl?prg=Korvanta&show&period=week&format=json")
    echo "$board" | grep -q '"check":"verified","run":' && break
    sleep 0.1
done
echo "$board" | grep -q '"name":"Cy".*"check":"verified","run":' ||
    fail "Cy's run is not on this week's board, verified: $board"

# The world view by keys from the main menu: HIGH SCORES, Down onto WORLD SCORES, Enter;
# then Enter on the first row (WATCH), F for four times faster, Enter at the end. The
# waits for the server take real time, so a few hundred frames leave them room.
world() { # NAME, then the frames of each key: "FRAME CODE" lines on standard input
    local name=$1
    while read -r frame code; do
        echo "$frame down $code"
        echo "$((frame + 1)) up $code"
    done >"$work/$name.keys"
    SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}     timeout 120 "$game" --headless --frames "$2" --save-dir "$work/cy" --score-service "$url"         --replay "$work/$name.keys" --dump-state "$work/$name.json" >"$work/$name.log" 2>&1 ||
        { cat "$work/$name.log" >&2; fail "$name: the game failed"; }
}
view() { # NAME FIELD
    python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["world_view"][sys.argv[2]])' \
        "$work/$1.json" "$2"
}
printf '%s\n' "20 208" "24 208" "28 208" "32 28" "40 208" "44 28" | world listed 400
grep -q '"state": 31,' "$work/listed.json" || fail "the world view is not on screen"
[ "$(view listed status)" = loaded ] || fail "the boards did not load: $(cat "$work/listed.json")"
[ "$(view listed week)" = 1 ] || fail "this week's board is not Cy's one row"
printf '%s\n' "20 208" "24 208" "28 208" "32 28" "40 208" "44 28" "300 28" "700 33" "1500 28" |
    world watched 1700
grep -q '"state": 31,' "$work/watched.json" ||
    fail "the view did not come back after the watch: $(cat "$work/watched.json")"
[ "$(view watched last_watched)" = verified ] ||
    fail "the run was not watched to its end: $(cat "$work/watched.json")"

# No service, no daily run: the program ends with 1 and the reason; the view says offline.
kill "$server_pid"
wait "$server_pid" 2>/dev/null
server_pid=
daily ada offline && fail "a daily run without a service exited 0"
grep -q "the daily run cannot begin: " "$work/offline.log" ||
    fail "no reason was given: $(cat "$work/offline.log")"
printf '%s\n' "20 208" "24 208" "28 208" "32 28" "40 208" "44 28" | world unreached 400
[ "$(view unreached status)" = offline ] ||
    fail "the view does not say it is offline: $(cat "$work/unreached.json")"
echo "daily_world_e2e: two players on the day's seed, ranked then practice; the world view" \
    "listed, watched and offline; no daily run offline"
