#!/bin/bash
# The game and its score server together: korvanta-scores on a free loopback port with a
# temporary SQLite file; the real korvanta, headless, plays by replay to the end of a game
# whose score enters the table, types a name and a country and sends the result; the
# world page must then list it. Usage: score_service_e2e.sh KORVANTA KORVANTA-SCORES
set -u
game=$1
server=$2
work=$(mktemp -d /tmp/korvanta_score_e2e.XXXXXX)
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "score_service_e2e: $*" >&2
    [ -f "$work/server.log" ] && sed 's/^/  server: /' "$work/server.log" >&2
    exit 1
}

# A free port: try a few from a random start until the server stays up on one.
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

# The player's folder: a table whose every entry is below zero, so the finished game's
# score enters it whatever the replay earns (the default table needs more than 100).
mkdir -p "$work/save/data"
python3 - "$work/save/data/records.dat" <<'PY'
import struct, sys
with open(sys.argv[1], "wb") as f:
    for i in range(10):
        name = b"Nobody"
        f.write(bytes([len(name)]) + name.ljust(10, b"\0") + b"\0" + struct.pack("<i", -1 - i))
PY

# The replay, by frame: walk and shoot a little, Esc and Yes end the game, the entry form
# opens typing the name: "Ada", Enter, Down to the country: Backspace the settings'
# country away and type "Peru", Down to OK, Enter; the send dialog's Yes. Then wait.
python3 - "$work/keys.txt" <<'PY'
import sys
ev = ["5 down 205", "5 down 29", "60 up 29", "60 up 205"]
f = 80
def press(code, shift=False):
    global f
    if shift: ev.append(f"{f} down 42")
    ev.append(f"{f} down {code}")
    ev.append(f"{f + 1} up {code}")
    if shift: ev.append(f"{f + 1} up 42")
    f += 4
press(1)                           # Esc: "Exit To Menu?" with Yes selected
press(28)                          # Yes: the entry form, typing the name
press(30, True); press(32); press(30)   # Ada
press(28)                          # the name is done
press(208)                         # down to the country line, typing it
for _ in range(10): press(14)
press(25, True); press(18); press(19); press(22)  # Peru
press(208)                         # OK
press(28)                          # stored; "Send The Result" with Yes selected
press(28)                          # Yes: sending
open(sys.argv[1], "w").write("\n".join(ev) + "\n")
PY

# With a window (SDL's dummy video driver when there is no display) a replay runs at the
# game's own pace, 15 ms a frame, so the client's run has real time to finish in.
SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
timeout 120 "$game" --start --windowed --seed 5 --frames 600 \
    --save-dir "$work/save" --score-service "$url" --replay "$work/keys.txt" \
    --dump-state "$work/state.json" >"$work/game.log" 2>&1 ||
    { cat "$work/game.log" >&2; fail "the game failed"; }
grep -q '"state": 3' "$work/state.json" ||
    fail "the game did not return to the main menu: $(cat "$work/state.json")"

page=$(curl -s -m 5 "$url/cgi/version.pl?prg=Korvanta&show&type=0&format=json") ||
    fail "no world page"
echo "$page" | grep -q '"name": *"Ada"' || fail "Ada is not on the world page: $page"
echo "$page" | grep -q '"country": *"Peru"' || fail "Peru is not on the world page: $page"
html=$(curl -s -m 5 "$url/cgi/version.pl?prg=Korvanta&show&type=0")
echo "$html" | grep -q "Ada" || fail "Ada is not on the HTML page"
echo "score_service_e2e: the result reached the world page"
