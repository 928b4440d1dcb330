#!/usr/bin/env bash
# Program start to the first main-menu frame in a real window, against a bare SDL program
# that opens the same window and renderer and presents one frame; both under one Xvfb,
# alternating, with /usr/bin/time -v. Prints each run and the medians.
#   bench/start_to_menu.sh [BUILD_DIR] [RUNS]
set -euo pipefail
# Everything below runs inside one virtual display.
if [ -z "${KORVANTA_IN_XVFB:-}" ]; then
  KORVANTA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
build=$(realpath "${1:-build}")
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy HOME=$work XDG_DATA_HOME=$work/xdg

measure() { # name command...: appends "wall_s rss_kb" to $work/name
  local name=$1; shift
  # time's own wall clock counts in hundredths of a second: too coarse here.
  local start=$EPOCHREALTIME
  /usr/bin/time -v "$@" 2>"$work/time" >/dev/null || { cat "$work/time"; exit 1; }
  local wall rss
  wall=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.4f", b - a}')
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
  echo "$wall $rss" >>"$work/$name"
  awk -v n="$name" -v w="$wall" -v r="$rss" 'BEGIN {printf "%-6s wall %6.3f s  peak RSS %6.1f MB\n", n, w, r / 1024}'
}

for _ in $(seq "$runs"); do
  measure bare "$build/bench_bare_window"
  measure game "${GAME:-$build/korvanta}" --windowed --frames 1 --data "$build" --save-dir "$work/saves"
done
for name in bare game; do
  sort -n -k1 "$work/$name" | awk -v n="$name" '{w[NR] = $1} END {printf "%s median wall %.3f s\n", n, w[int((NR + 1) / 2)]}'
  sort -n -k2 "$work/$name" | awk -v n="$name" '{r[NR] = $2} END {printf "%s median peak RSS %.1f MB\n", n, r[int((NR + 1) / 2)] / 1024}'
done
