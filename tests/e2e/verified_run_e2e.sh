#!/usr/bin/env bash
# A verified run from the player's keys to the world page: the real game in a window under
# a window manager on a virtual display, driven by xdotool, makes its player's key at its
# first start and plays a game on the number the local korvanta-scores issued it, with a
# restart in the middle of a level (Alt+Enter, into full screen and a new copy of the
# program); it leaves the game, types a name and sends the result, signed. The page then
# shows the result with the verified mark within seconds, and --watch of the recording the
# page links ends at the score the page shows. The recording stolen, sent under another
# save folder's key as it is and with pause frames inserted, or sent without a key, never
# gets the mark; and that other player's game, sent under the first player's name, is
# refused for the name, and the game offers another, under which it is sent.
#   verified_run_e2e.sh KORVANTA KORVANTA-SCORES [KORVANTA-VERIFY]
set -euo pipefail
if [ -z "${KORVANTA_IN_XVFB:-}" ]; then
  KORVANTA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
game=$(realpath "$1")
server=$(realpath "$2")
verify=$(realpath "${3:-$(dirname "$game")/korvanta-verify}")
work=$(mktemp -d /tmp/korvanta_verified_e2e.XXXXXX)
export SDL_AUDIODRIVER=dummy HOME=$work XDG_DATA_HOME=$work/xdg
server_pid= wm=
cleanup() {
  pkill -f -- "--save-dir $work/" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "verified_run_e2e: $*" >&2
  shot failed 2>/dev/null || true
  for log in "$work"/*.log; do [ -f "$log" ] && sed "s|^|  $(basename "$log"): |" "$log" >&2; done
  exit 1
}
wait_for() { # SECONDS COMMAND...
  local until=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.2
  done
}
copies() { pgrep -f -- "--save-dir $work/save/" | wc -l; }
game_window() { xdotool search --name '^Korvanta$' | tail -1; }
has_game_window() { [ -n "$(game_window)" ]; }

openbox --replace >"$work/openbox.log" 2>&1 &
wm=$!
wait_for 20 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  fail "openbox did not start"

for attempt in 1 2 3 4 5 6 7 8; do
  port=$((20000 + RANDOM % 30000))
  "$server" --listen "127.0.0.1:$port" --db "$work/scores.sqlite" --workers 2 \
    --verifier "$verify" 2>"$work/server.log" &
  server_pid=$!
  wait_for 5 curl -sf -m 2 -o /dev/null "http://127.0.0.1:$port/health" && break
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
done
[ -n "$server_pid" ] || fail "the score server did not start"
url=http://127.0.0.1:$port
json() { curl -sf -m 5 "$url/cgi/version.pl?prg=Korvanta&show&type=0&format=json&view=all"; }
players="$(dirname "$0")/players.py"

# Another player, Eve: her own save folder, whose key her game makes at its first start,
# and two game numbers of hers, issued now, long before she sends anything on them.
mkdir -p "$work/eve/data"
python3 "$players" records "$work/eve/data/records.dat" -1 # any score enters her table
"$game" --headless --frames 1 --save-dir "$work/eve/" --score-service "$url" \
  >"$work/eve-first.log" 2>&1 || fail "Eve's game did not start"
eve_key=$work/eve/data/player.key
python3 "$players" numbers "$url" "$eve_key" 2 >"$work/eve-numbers" ||
  fail "no game numbers for Eve: $(cat "$work/eve-numbers")"

# A table of no scores, so any score the game makes enters it and is offered for sending.
mkdir -p "$work/save/data"
python3 - "$work/save/data/records.dat" <<'PY'
import sys
entry = bytes([6]) + b"Nobody" + bytes(4) + bytes(1) + (0).to_bytes(4, "little")
open(sys.argv[1], "wb").write(entry * 10)
PY

key() { xdotool key --delay 60 "$@"; sleep 0.15; }
# shot NAME: the screen as it stands, into KORVANTA_E2E_SHOTS (a folder) when that is set.
shot() {
  [ -n "${KORVANTA_E2E_SHOTS:-}" ] || return 0
  mkdir -p "$KORVANTA_E2E_SHOTS"
  python3 - "$KORVANTA_E2E_SHOTS/$1.png" <<'PY'
import ctypes, struct, sys, zlib
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
class Image(ctypes.Structure):
    _fields_ = [(n, ctypes.c_int) for n in ("width", "height", "xoffset", "format")] + \
        [("data", ctypes.POINTER(ctypes.c_ubyte))] + \
        [(n, ctypes.c_int) for n in ("byte_order", "unit", "bit_order", "pad", "depth",
                                     "bytes_per_line", "bits_per_pixel")]
x.XGetImage.restype = ctypes.POINTER(Image)
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
d = x.XOpenDisplay(None)
w, h = 1024, 768
img = x.XGetImage(d, x.XDefaultRootWindow(d), 0, 0, w, h, 0xFFFFFFFF, 2).contents
rows = bytearray()
for y in range(h):
    line = ctypes.string_at(ctypes.addressof(img.data.contents) + y * img.bytes_per_line, w * 4)
    rows.append(0)
    for i in range(w):
        rows += bytes((line[4 * i + 2], line[4 * i + 1], line[4 * i]))
chunk = lambda t, b: struct.pack(">I", len(b)) + t + b + struct.pack(">I", zlib.crc32(t + b))
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                             + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b""))
PY
}
# Walks right with the trigger held, in short stretches each ending in a jump (Up held for
# a few frames, as a player taps it).
play() {
  xdotool keydown ctrl
  for _ in $(seq "$1"); do
    xdotool keydown Right
    sleep 0.38
    xdotool keyup Right keydown Up
    sleep 0.06
    xdotool keyup Up
    sleep 0.1
  done
  xdotool keyup ctrl
}

"$game" --windowed --save-dir "$work/save/" --score-service "$url" \
  >"$work/game.log" 2>&1 &
wait_for 20 has_game_window || fail "no game window"
sleep 2
ended=$work/save/data/last.krun
# One game: play, Alt+Enter in the middle of the level (the program restarts itself in full
# screen), play on, and "Exit To Menu?" YES, which ends it and keeps its recording beside
# the saves. True when it ended with points. Keys sent while the hero dies and the level
# starts again are lost, so leaving is tried until the game has ended.
one_game() {
  rm -f "$ended"
  xdotool windowactivate --sync "$(game_window)" mousemove 512 700
  key Return # START: GAME or DAILY, GAME lit
  key Return # GAME
  sleep 2
  shot "1-playing-$1"
  play 20
  shot "2-before-restart-$1"
  local first
  first=$(pgrep -f -- "--save-dir $work/save/")
  key alt+Return
  wait_for 20 bash -c "! kill -0 $first" || fail "Alt+Enter did not restart the game"
  wait_for 20 has_game_window || fail "no window after the restart"
  sleep 3
  xdotool windowactivate --sync "$(game_window)"
  shot "3-after-restart-$1"
  play 12
  shot "4-before-leaving-$1"
  for _ in 1 2 3 4 5 6; do
    key Escape
    sleep 0.5
    key Left # "Exit To Menu?" opens on NO
    key Return
    wait_for 3 test -s "$ended" && break
  done
  test -s "$ended" || fail "Exit To Menu? YES did not end the game"
  "$verify" "$ended" >"$work/ended.log" 2>&1 || true
  ! grep -q '"claimed_score":0,' "$work/ended.log"
}
# A game without a point enters no table: the player starts another.
for game_number in 1 2 3; do
  one_game "$game_number" && break
  [ "$game_number" -lt 3 ] || fail "three games ended with no points"
  sleep 2
done
sleep 1
shot 5-entry
xdotool type --delay 80 Ada
key Return Down
for _ in $(seq 10); do key BackSpace; done
xdotool type --delay 80 Peru
key Down Return # OK: stored, and "Send The Result?" with YES
in_table() { python3 -c "import sys; sys.exit(b'Ada' not in open(sys.argv[1], 'rb').read())" "$1"; }
wait_for 10 in_table "$work/save/data/records.dat" || fail "Ada is not in the table after OK"
sleep 0.5
key Return
sleep 1
shot 6-sent

verified() { json | python3 -c "
import json, sys
rows = [r for r in json.load(sys.stdin)['results'] if r['name'] == 'Ada']
sys.exit(0 if rows and rows[0]['check'] == 'verified' else 1)"; }
wait_for 30 verified || fail "Ada's result did not show verified on the page: $(json)"
read -r score run < <(json | python3 -c "
import json, sys
r = [r for r in json.load(sys.stdin)['results'] if r['name'] == 'Ada'][0]
print(r['score'], r['run'])")
[ "$score" -gt 0 ] || fail "a score of $score"
grep -q '"origin":"issued"' "$work/ended.log" || fail "not a game on an issued number: $(cat "$work/ended.log")"
html=$(curl -sf -m 5 "$url/cgi/version.pl?prg=Korvanta&show&type=0")
echo "$html" | grep -q 'verified' || fail "no verified mark on the HTML page"
echo "$html" | grep -q "href=\"[^\"]*${run#/}\"" || fail "the page does not link the recording"
curl -sf -m 5 -o "$work/ada.krun" "$url$run" || fail "the recording could not be downloaded"
echo "verified_run_e2e: Ada's $score points, played across a restart, verified on the page"

# The downloaded recording, watched, ends where the page says.
"$game" --watch "$work/ada.krun" --headless --save-dir "$work/watcher/" >"$work/watch.out" ||
  fail "--watch failed: $(cat "$work/watch.out")"
grep -q "ended: verified, score $score," "$work/watch.out" ||
  fail "--watch did not end at $score: $(cat "$work/watch.out")"

# Eve takes the recording the page links and sends it as hers, on numbers of her own: as it
# is, and with pause frames inserted (another file, the same game). Both are taken, and
# refused when replayed: the game is Ada's.
python3 "$players" pause "$work/ada.krun" 400 "$work/paused.krun"
"$verify" "$work/paused.krun" >"$work/paused.json" || fail "the paused recording does not replay"
{ read -r -a eve_first; read -r -a eve_second; } <"$work/eve-numbers"
python3 "$players" send "$url" "$eve_key" Eve "$score" "$work/ada.krun" "${eve_first[@]}" \
  >"$work/eve.out"
python3 "$players" send "$url" "$eve_key" Evepause "$score" "$work/paused.krun" "${eve_second[@]}" \
  >"$work/evepause.out"
# And Bob sends it as an older game would, without a key: kept, and not checked.
python3 "$players" send "$url" - Bob "$score" "$work/ada.krun" >"$work/bob.out"
for out in eve evepause; do
  [ "$(head -c 2 "$work/$out.out")" = OK ] && [ "$(tail -n 1 "$work/$out.out")" = OK ] ||
    fail "$out: the theft was not taken to be replayed: $(cat "$work/$out.out")"
done
grep -qx "ERR|a result sent without a player's key takes no recording" "$work/bob.out" ||
  fail "Bob's recording, sent without a key: $(cat "$work/bob.out")"
check_of() { json | python3 -c "
import json, sys
rows = [r for r in json.load(sys.stdin)['results'] if r['name'] == '$1']
print(rows[0]['check'] if rows else 'absent')"; }
settled() { [ "$(check_of Eve)" != pending ] && [ "$(check_of Evepause)" != pending ]; }
wait_for 30 settled || fail "Eve's thefts were never checked: $(json)"
for name in Eve Evepause; do
  [ "$(check_of "$name")" = refused ] || fail "$name's stolen run: $(check_of "$name"): $(json)"
done
[ "$(check_of Bob)" = "not checked" ] || fail "Bob's result without a key: $(check_of Bob)"
"$server" admin --db "$work/scores.sqlite" runs >"$work/runs.txt" 2>/dev/null
[ "$(grep -c "refused .*the recording is of another player's game" "$work/runs.txt")" = 2 ] ||
  fail "the thefts were not refused as another player's game: $(cat "$work/runs.txt")"

# A recording changed by one byte does not replay.
python3 - "$work/ada.krun" "$work/changed.krun" <<'PY'
import sys
b = bytearray(open(sys.argv[1], "rb").read())
b[len(b) // 2] ^= 1
open(sys.argv[2], "wb").write(b)
PY
"$verify" "$work/changed.krun" >"$work/changed.json" && fail "a changed recording was verified"
echo "verified_run_e2e: Ada's run stolen by Eve ($(check_of Eve)), with pause frames too ($(check_of Evepause)), sent without a key ($(check_of Bob)): never marked verified"

# Eve plays a game of her own and sends it under Ada's name: the service refuses the name,
# and the game offers another.
for pid in $(pgrep -f -- "--save-dir $work/save/"); do kill "$pid"; done
no_copies() { [ "$(copies)" = 0 ]; }
wait_for 20 no_copies || fail "Ada's game did not quit"
"$game" --windowed --save-dir "$work/eve/" --score-service "$url" >"$work/eve-game.log" 2>&1 &
wait_for 20 has_game_window || fail "no window for Eve's game"
sleep 2
ended=$work/eve/data/last.krun
xdotool windowactivate --sync "$(game_window)" mousemove 512 700
key Return # START: GAME or DAILY, GAME lit
key Return # GAME
sleep 2
play 3
for _ in 1 2 3 4 5 6; do
  key Escape
  sleep 0.5
  key Left # onto YES
  key Return
  wait_for 3 test -s "$ended" && break
done
test -s "$ended" || fail "Eve's game did not end"
sleep 1
xdotool type --delay 80 Ada
key Return Down
for _ in $(seq 10); do key BackSpace; done
xdotool type --delay 80 Peru
key Down Return # OK, and "Send The Result?" with YES
sleep 0.5
key Return
refused() { grep -q "refused the result: the name Ada belongs to another player" "$work/eve-game.log"; }
wait_for 10 refused || fail "Eve's result under Ada's name was not refused for the name"
sleep 0.5
shot 7-name-taken
for _ in 1 2 3; do key BackSpace; done
xdotool type --delay 80 Mallory
key Return # OK: sent again under the new name
is_verified() { [ "$(check_of "$1")" = verified ]; }
wait_for 30 is_verified Mallory ||
  fail "Eve's game under the name she typed then: $(check_of Mallory): $(json)"
[ "$(json | python3 -c "
import json, sys
print(sum(r['name'] == 'Ada' for r in json.load(sys.stdin)['results']))")" = 1 ] ||
  fail "Ada's name holds another result: $(json)"
python3 -c "import sys; d = open(sys.argv[1], 'rb').read(); sys.exit(b'Mallory' not in d or b'Ada' in d)" \
  "$work/eve/data/records.dat" || fail "Eve's table does not hold the name she sent"
echo "verified_run_e2e: Eve's game under Ada's name refused, sent under the name she typed then ($(check_of Mallory))"
