#!/usr/bin/env bash
# A verified run from the player's keys to the world page: the real game in a window under
# a window manager on a virtual display, driven by xdotool, plays a game with a restart in
# the middle of a level (Alt+Enter, into full screen and a new copy of the program), leaves
# it, types a name and sends the result to a local korvanta-scores. The page then shows the
# result with the verified mark within seconds; the same run sent with a made-up score, or
# with one byte of its recording changed, never gets the mark; and --watch of the recording
# the page links ends at the score the page shows.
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
json() { curl -sf -m 5 "$url/cgi/version.pl?prg=Korvanta&show&type=0&format=json"; }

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

"$game" --windowed --seed 22 --save-dir "$work/save/" --score-service "$url" \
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
  key Return # Start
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

# The same run sent under a made-up score, and again with one byte of it changed.
send() { # NAME SCORE RECORDING: a check, the submission and the upload, as the game sends them
  python3 - "$url" "$1" "$2" "$3" <<'PY'
import sys, urllib.request
url, name, score, run = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
alphabet = "Q7mZk2XpR9cVt4LwN8bHs3JfY6dGe5Ua"
def encode(text):
    bits = "".join(f"{b:08b}" for b in text.encode())
    bits = "0" * (-len(bits) % 5) + bits
    return "".join(alphabet[int(bits[i:i + 5], 2)] for i in range(0, len(bits), 5))
get = lambda path: urllib.request.urlopen(url + path, timeout=5).read().decode()
p = get("/cgi/version.pl?version&prg=Korvanta").split("|")[4]
text = f"type=0|name={name}|score={score}|key=K|p={p}|add=Peru|z="
text += "0" * (-len(text) % 5)
print(get("/cgi/version.pl?hs&prg=Korvanta&inf=" + encode(text)))
body = open(run, "rb").read()
request = urllib.request.Request(url + "/cgi/version.pl?run&prg=Korvanta&p=" + p, data=body,
                                 headers={"Content-Type": "application/octet-stream"})
try:
    print(urllib.request.urlopen(request, timeout=5).read().decode())
except urllib.error.HTTPError as e:
    print(e.read().decode())
PY
}
send Bob 999999 "$work/ada.krun" >"$work/bob.out"
python3 - "$work/ada.krun" "$work/changed.krun" <<'PY'
import sys
b = bytearray(open(sys.argv[1], "rb").read())
b[len(b) // 2] ^= 1
open(sys.argv[2], "wb").write(b)
PY
"$verify" "$work/changed.krun" >"$work/changed.json" && fail "a changed recording was verified"
send Cyd "$score" "$work/changed.krun" >"$work/cyd.out"
check_of() { json | python3 -c "
import json, sys
rows = [r for r in json.load(sys.stdin)['results'] if r['name'] == '$1']
print(rows[0]['check'] if rows else 'absent')"; }
settled() { [ "$(check_of Bob)" != pending ] && [ "$(check_of Cyd)" != pending ]; }
wait_for 30 settled || fail "the made-up runs were never checked: $(json)"
for name in Bob Cyd; do
  state=$(check_of "$name")
  [ "$state" != verified ] || fail "$name's made-up run got the verified mark: $(json)"
done
echo "verified_run_e2e: a made-up score ($(check_of Bob)) and a changed recording ($(check_of Cyd)) never marked verified; --watch ends at $score"
