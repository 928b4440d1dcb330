#!/usr/bin/env bash
# The window's buttons under a real window manager (openbox on a virtual display): the
# player's maximize restarts the game in full screen; a maximize the window manager makes
# by itself as the window first appears leaves the game in its window, letterboxed; the
# close button in the middle of a game closes the window, and the next start resumes that
# game, paused. The hide key and the table's View in full screen leave a copy waiting
# minimized, which comes back painted and answering clicks when the player brings it back.
#   scripts/wm_test.sh [BUILD_DIR]
set -euo pipefail
if [ -z "${KORVANTA_IN_XVFB:-}" ]; then
  KORVANTA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
game=$(realpath "${1:-build}")/korvanta
work=$(mktemp -d)
export SDL_AUDIODRIVER=dummy HOME=$work XDG_DATA_HOME=$work/xdg
wm=
cleanup() {
  pkill -f -- "--save-dir $work/" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# wait_for SECONDS COMMAND...: true as soon as the command is, false at the time limit.
wait_for() {
  local until=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.2
  done
}
active_window() { xprop -root _NET_ACTIVE_WINDOW | awk '$NF != "0x0" && $NF ~ /^0x/ {print $NF}'; }
has_active_window() { [ -n "$(active_window)" ]; }
window_state() { xprop -id "$(active_window)" _NET_WM_STATE; }
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
windowed_byte() { od -An -tu1 -N1 "$1/data/settings.dat" | tr -d ' '; }
fullscreen_window() { window_state | grep -q _NET_WM_STATE_FULLSCREEN; }

# What a window's maximize button sends: add both maximized states, through the root window.
request_maximize() { send_to_wm _NET_WM_STATE 1 _NET_WM_STATE_MAXIMIZED_VERT _NET_WM_STATE_MAXIMIZED_HORZ 1; }
# What its close button sends: ask the window manager to close it, as a pager would.
request_close() { send_to_wm _NET_CLOSE_WINDOW 0 2; }

# send_to_wm MESSAGE DATA...: a client message about the active window to the root window;
# each datum is a number or an atom's name.
send_to_wm() {
  python3 - "$(active_window)" "$@" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
class Message(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("message", Message), ("size", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(Event)]
display = x.XOpenDisplay(None)
atom = lambda name: x.XInternAtom(display, name.encode(), 0)
e = Event()
e.message.type = 33  # ClientMessage
e.message.window = int(sys.argv[1], 0)
e.message.message_type = atom(sys.argv[2])
e.message.format = 32
data = [int(d) if d.isdigit() else atom(d) for d in sys.argv[3:]]
e.message.data[:len(data)] = data
substructure = (1 << 19) | (1 << 20)
if not x.XSendEvent(display, x.XDefaultRootWindow(display), 0, substructure, ctypes.byref(e)):
    sys.exit(1)
x.XFlush(display)
PY
}

# The share of gold (the game's titles) in a rectangle of the screen, in percent.
gold_share() {
  python3 - "$@" <<'PY'
import ctypes, sys
x0, y0, x1, y1 = map(int, sys.argv[1:5])
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                        ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
display = x.XOpenDisplay(None)
image = x.XGetImage(display, x.XDefaultRootWindow(display), x0, y0, x1 - x0, y1 - y0,
                    0xffffffff, 2)  # ZPixmap
gold = total = 0
for yy in range(0, y1 - y0, 3):
    for xx in range(0, x1 - x0, 3):
        p = x.XGetPixel(image, xx, yy)
        r, g, b = p >> 16 & 255, p >> 8 & 255, p & 255
        total += 1
        gold += r > 200 and g > 150 and b < 130
print(100 * gold // total)
PY
}
# The 800 x 600 picture fills the 1024 x 768 screen in full screen: the logo at the top left,
# a screen's title at the top right.
logo_shown() { [ "$(gold_share 20 30 330 120)" -ge 20 ]; }
title_shown() { [ "$(gold_share 640 70 900 180)" -ge 15 ]; }
game_window() { xdotool search --name '^Korvanta$' | tail -1; }
game_iconic() { xprop -id "$(game_window)" WM_STATE | grep -q Iconic; }

# start_wm [RC]: openbox with its own settings or the given ones, ready for windows. A
# second one takes over from the first even if that has not let go of the screen yet.
start_wm() {
  [ -n "$wm" ] && { kill "$wm"; wait "$wm" 2>/dev/null || true; }
  openbox --replace ${1:+--config-file "$1"} >"$work/openbox.log" 2>&1 &
  wm=$!
  wait_for 20 wm_running || { echo "wm test: openbox did not start"; cat "$work/openbox.log"; exit 1; }
  sleep 0.5
}

# start_game NAME [OPTION...]: the game in a window on a save folder of its own, up to its
# main menu (or what the options begin).
start_game() {
  local name=$1; shift
  mkdir -p "$work/$name"
  "$game" --windowed --save-dir "$work/$name/" "$@" >"$work/$name.log" 2>&1 &
  game_pid=$!
  wait_for 20 has_active_window || { echo "wm test: no game window"; cat "$work/$name.log"; exit 1; }
  sleep 2
}
game_gone() { ! kill -0 "$game_pid" 2>/dev/null; }
# stop_game NAME: the copy on that folder ends (a restart's new copy included).
stop_game() {
  pkill -f -- "--save-dir $work/$1/" || true
  wait_for 10 game_gone || true
}

start_wm
start_game player
request_maximize
wait_for 20 fullscreen_window \
  || { echo "wm test: the player's maximize did not bring the game back in full screen"; exit 1; }
[ "$(windowed_byte "$work/player")" = 0 ] \
  || { echo "wm test: the full-screen mode was not stored"; exit 1; }
echo "wm test: the player's maximize restarted the game in full screen"
stop_game player

rc=$work/maximizing.xml
sed 's|</applications>|<application class="*"><maximized>yes</maximized></application></applications>|' \
  /etc/xdg/openbox/rc.xml >"$rc"
start_wm "$rc"
start_game manager
sleep 3
if fullscreen_window || [ "$(windowed_byte "$work/manager")" != 1 ] ||
  [ "$(pgrep -fc -- "--save-dir $work/manager/")" != 1 ]; then
  echo "wm test: the window manager's own maximize restarted the game"; exit 1
fi
window_state | grep -q _NET_WM_STATE_MAXIMIZED_HORZ \
  || { echo "wm test: openbox did not maximize the window"; exit 1; }
echo "wm test: the window manager's own maximize left the game in its window"
stop_game manager

start_wm
start_game closer --start
sleep 2
request_close
wait_for 15 game_gone \
  || { echo "wm test: the close button did not close the game"; exit 1; }
[ -f "$work/closer/data/game.dat" ] && [ -f "$work/closer/data/boss.dat" ] \
  || { echo "wm test: the closed game was not kept"; ls "$work/closer/data"; exit 1; }
# The next start: the game comes back paused, and stays so however long it is left.
"$game" --windowed --save-dir "$work/closer/" --frames 300 --dump-state "$work/resumed.json" \
  --screenshot "${KORVANTA_WM_SHOT:-$work/resumed.png}" >"$work/resumed.log" 2>&1 \
  || { echo "wm test: the next start failed"; cat "$work/resumed.log"; exit 1; }
python3 - "$work/resumed.json" <<'PY' || exit 1
import json, sys
s = json.load(open(sys.argv[1]))
if s["state"] != 12 or s["level"] != 1 or s["in_menus"] != 0:
    sys.exit(f"wm test: the closed game did not come back paused: {s}")
PY
echo "wm test: a game closed with the close button came back paused at the next start"

# The hide key, then the table's View, in full screen: each time a new copy waits minimized,
# and the player's first bringing back shows it painted and answering clicks.
start_wm
mkdir -p "$work/hidden"
BROWSER=true "$game" --fullscreen --save-dir "$work/hidden/" >"$work/hidden.log" 2>&1 &
wait_for 20 logo_shown || { echo "wm test: the full-screen game did not show"; cat "$work/hidden.log"; exit 1; }
bring_back() {
  wait_for 20 game_iconic || { echo "wm test: the copy after $1 did not wait minimized"; exit 1; }
  xdotool windowactivate "$(game_window)"
  wait_for 10 logo_shown || { echo "wm test: the copy after $1 came back without its picture"; exit 1; }
}
xdotool windowactivate --sync "$(game_window)" # the player's keys go to the game
# Alt held while Q goes down and up, as a player holds it: the game reads the modifiers
# held in its frame, and a busy machine may run none between an instant chord's keys.
xdotool keydown alt sleep 0.3 key q sleep 0.3 keyup alt
bring_back "the hide key"
xdotool mousemove 815 530 click 1 # High scores
wait_for 10 title_shown || { echo "wm test: the copy brought back took no click"; exit 1; }
echo "wm test: the hidden copy came back painted and took a click"
xdotool key Right Return # View: the page opens, the game waits minimized
bring_back "View"
title_shown || { echo "wm test: the copy after View came back without the table"; exit 1; }
echo "wm test: the copy after the table's View came back painted"
stop_game hidden
