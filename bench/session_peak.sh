#!/usr/bin/env bash
# Peak resident memory through a session of menus and play in a real window, against the
# bare SDL program of bench/start_to_menu.sh; both under one Xvfb, alternating, with
# /usr/bin/time. The session is bench/session.rec (menus, then the first level), then a
# train level started directly (--level 3) and left standing, so both kinds are seen.
#   bench/session_peak.sh [BUILD_DIR] [RUNS]
set -euo pipefail
if [ -z "${KORVANTA_IN_XVFB:-}" ]; then
  KORVANTA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
build=$(realpath "${1:-build}")
runs=${2:-3}
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy HOME=$work XDG_DATA_HOME=$work/xdg
game=${GAME:-$build/korvanta}

peak() { # name command...: appends the peak RSS in KB to $work/name
  local name=$1; shift
  /usr/bin/time -f "%M" -o "$work/time" "$@" >/dev/null 2>&1 || { cat "$work/time"; exit 1; }
  cat "$work/time" >>"$work/$name"
  awk -v n="$name" '{printf "%-6s peak RSS %6.1f MB\n", n, $1 / 1024}' "$work/time"
}

for _ in $(seq "$runs"); do
  peak bare "$build/bench_bare_window"
  peak menus "$game" --windowed --replay "$here/session.rec" --frames 1800 --seed 5 \
    --data "$build" --save-dir "$work/saves"
  peak train "$game" --windowed --start --level 3 --frames 1200 --seed 5 --data "$build" \
    --save-dir "$work/saves"
done
for name in bare menus train; do
  sort -n "$work/$name" | awk -v n="$name" '{r[NR] = $1} END {printf "%s median peak RSS %.1f MB\n", n, r[int((NR + 1) / 2)] / 1024}'
done
