#!/bin/bash
# The game and its score server together: korvanta-scores on a free loopback port with a
# temporary SQLite file; the real korvanta, headless, with its player's key, plays by replay
# a game on the game number it kept to the end, types a name and a country and sends the
# result, signed, and its recording, and keeps the next number the service issues it. The
# world page must then list the result, verified by the server's korvanta-verify as that
# player's game.
# Usage: score_service_e2e.sh KORVANTA KORVANTA-SCORES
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
    [ -f "$work/game.log" ] && sed 's/^/  game: /' "$work/game.log" >&2
    [ -f "$work/server.log" ] && sed 's/^/  server: /' "$work/server.log" >&2
    exit 1
}
players="$(dirname "$0")/players.py"
# shellcheck source=score_server.sh
. "$(dirname "$0")/score_server.sh"
verify="$(dirname "$game")/korvanta-verify"
save=$work/save

# The service's key and the player's, made of fixed words, and a game number the service
# issued to the player in November 2023 (signed here with the service's key, as the service
# signs the numbers it issues): the game is played headless, faster than real time, and
# sent at once, and a game played for longer than the time since its number was issued
# would be refused. The same number gives the same game every time.
python3 "$players" key service "the e2e service" "$work/service.key"
python3 "$players" key player "the e2e player Ada" "$work/ada.key"
"$game" --save-dir "$save" --import-player "$work/ada.key" >"$work/game.log" 2>&1 ||
    fail "the player's key was not taken"
first=1003
python3 "$players" number "$work/service.key" "$work/ada.key" "$first" 1700000000 \
    "$save/data/game.num"
# Every place of the table below nothing: the game's score is entered and offered.
python3 "$players" records "$save/data/records.dat" -1

start_score_server "$server" "$work"

python3 - "$work/keys.txt" <<'PY'
import sys
# Fire held throughout; walk right in short stretches, each ending in a jump.
ev = ["5 down 29"]
f = 10
for _ in range(60):
    ev += [f"{f} down 205", f"{f + 25} up 205", f"{f + 26} down 200", f"{f + 30} up 200"]
    f += 40
ev.append(f"{f} up 29")
f += 10
def press(code, shift=False, typed=None):
    global f
    if shift: ev.append(f"{f} down 42")
    ev.append(f"{f} down {code}")
    if typed: ev.append(f"{f} text {typed}")  # what the system typed for the key
    ev.append(f"{f + 1} up {code}")
    if shift: ev.append(f"{f + 1} up 42")
    f += 4
press(1)                           # Esc: "Exit To Menu?" with No selected
press(203)                         # Left: Yes
press(28)                          # Yes: the entry form, typing the name
press(30, True, "A"); press(32, typed="d"); press(30, typed="a")   # Ada
press(28)                          # the name is done
press(208)                         # down to the country line, typing it
for _ in range(10): press(14)
press(25, True, "P"); press(18, typed="e"); press(19, typed="r"); press(22, typed="u")  # Peru
press(208)                         # OK
press(28)                          # stored; "Send The Result" with Yes selected
press(28)                          # Yes: sending
open(sys.argv[1], "w").write("\n".join(ev) + "\n")
PY

# Headless frames run faster than real time: the frames after the send leave the client's
# run well over a second to finish in.
SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
timeout 120 "$game" --headless --start --frames 200000 \
    --save-dir "$save" --score-service "$url" --replay "$work/keys.txt" \
    --dump-state "$work/state.json" >>"$work/game.log" 2>&1 || fail "the game failed"
grep -q '"state": 3' "$work/state.json" ||
    fail "the game did not return to the main menu: $(cat "$work/state.json")"

# The recording is of the player's game on the number kept; the next is kept now, one the
# service issued to the player.
"$verify" "$save/data/last.krun" >"$work/verify.json" 2>&1 || fail "$(cat "$work/verify.json")"
pk=$(od -An -tx1 -j37 -N32 "$work/ada.key" | tr -d ' \n')
python3 - "$work/verify.json" "$pk" "$first" <<'PY' || fail "not the player's game: $(cat "$work/verify.json")"
import json, sys
v = json.load(open(sys.argv[1]))
sys.exit(not (v["origin"] == "issued" and v["pk"] == sys.argv[2] and v["game"] == int(sys.argv[3])))
PY
score=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["claimed_score"])' "$work/verify.json")
[ "$score" -gt 0 ] || fail "no points on game number $first: its levels changed, choose another"
python3 "$players" issued "$work/service.key" "$work/ada.key" "$save/data/game.num" ||
    fail "the next game number was not kept"

page=$(curl -s -m 5 "$url/cgi/version.pl?prg=Korvanta&show&type=0&format=json") ||
    fail "no world page"
echo "$page" | grep -q '"name": *"Ada"' || fail "Ada is not on the world page: $page"
echo "$page" | grep -q '"country": *"Peru"' || fail "Peru is not on the world page: $page"
echo "$page" | grep -q "\"score\": *$score," || fail "the score played, $score, is not on the world page: $page"
html=$(curl -s -m 5 "$url/cgi/version.pl?prg=Korvanta&show&type=0")
echo "$html" | grep -q "Ada" || fail "Ada is not on the HTML page"

# The game sent its recording after the result; the server's verifier replays it and the
# result is marked verified within seconds, its recording the game's own.
for _ in $(seq 100); do
    page=$(curl -s -m 5 "$url/cgi/version.pl?prg=Korvanta&show&type=0&format=json")
    echo "$page" | grep -q '"check":"verified"' && break
    sleep 0.1
done
echo "$page" | grep -q "\"name\":\"Ada\",\"country\":\"Peru\",\"score\":$score,\"date\":\"[0-9-]*\",\"check\":\"verified\",\"run\":\"/runs/1.krun\"" ||
    fail "Ada's run was not verified: $page"
curl -s -m 5 -o "$work/downloaded.krun" "$url/runs/1.krun" || fail "no recording at /runs/1.krun"
cmp -s "$work/downloaded.krun" "$save/data/last.krun" ||
    fail "the recording downloaded is not the one the game made"
curl -s -m 5 "$url/cgi/version.pl?prg=Korvanta&show&type=0" | grep -q 'href="../runs/1.krun"' ||
    fail "the page does not link the recording"
# Taken, the recording is no longer kept to be sent again.
[ -z "$(ls -A "$save/data/outbox" 2>/dev/null)" ] ||
    fail "the recording is still kept: $(ls "$save/data/outbox")"
echo "score_service_e2e: Ada's $score points on her game number $first reached the world page, verified"
