#!/usr/bin/env bash
# What korvanta-verify costs one recording as the score service runs it, in its own
# process: its peak resident memory and its time, process start included (the best of
# five runs), and how many times faster than it was played that is. The recordings are
# games of the given lengths in minutes on the busiest first level of the benchmark's seeds,
# the hero standing and firing until the player leaves.
#   bench/verify_peak.sh [BUILD_DIR] [SEED] [MINUTES...]     (default: 1 60)
set -euo pipefail
build=$(realpath "${1:-build}")
seed=${2:-21}
shift 2 || shift $#
minutes=("$@")
[ ${#minutes[@]} -gt 0 ] || minutes=(1 60)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for m in "${minutes[@]}"; do
  frames=$((m * 60000 / 15))
  # Esc, then Left onto YES ("Exit To Menu?" opens on NO) and Enter.
  printf '5 down 29\n%d up 29\n%d down 1\n%d up 1\n%d down 203\n%d up 203\n%d down 28\n%d up 28\n' \
    $((frames - 20)) $((frames - 15)) $((frames - 14)) $((frames - 12)) $((frames - 11)) \
    $((frames - 10)) $((frames - 9)) >"$work/keys"
  rm -rf "$work/save" && mkdir -p "$work/save/data"
  SDL_AUDIODRIVER=dummy "$build/korvanta" --headless --start --seed "$seed" --replay "$work/keys" \
    --frames "$frames" --save-dir "$work/save" >/dev/null 2>&1
  run=$work/save/data/last.krun
  [ -f "$run" ] || { echo "verify_peak: the game left no recording" >&2; exit 1; }
  /usr/bin/time -f "%M" -o "$work/peak" "$build/korvanta-verify" "$run" >"$work/verdict"
  best=
  for _ in 1 2 3 4 5; do
    start=$EPOCHREALTIME
    "$build/korvanta-verify" "$run" >/dev/null
    end=$EPOCHREALTIME
    took=$(python3 -c "print($end - $start)")
    best=$(python3 -c "print(min(float('${best:-$took}'), $took))")
  done
  python3 - "$(cat "$work/peak")" "$best" "$(stat -c %s "$run")" "$(cat "$work/verdict")" <<'PY'
import json, sys
kb, seconds, size, verdict = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
frames = json.loads(verdict)["frames"]
played = frames * 0.015
print(f"verify: {verdict}")
print(f"verify: {frames} frames ({played / 60:.1f} min of play, {size} bytes) in {seconds * 1000:.1f} ms: "
      f"{played / seconds:.0f}x real time, peak RSS {kb / 1024:.1f} MB")
PY
done
