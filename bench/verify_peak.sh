#!/usr/bin/env bash
# What korvanta-verify costs one recording as the score service runs it, in its own
# process: its peak resident memory and its time, and how many times faster than it was
# played that is. The recording is a ten-minute game on the busiest first level of the
# benchmark's seeds, the hero standing and firing until the player leaves.
#   bench/verify_peak.sh [BUILD_DIR] [SEED]
set -euo pipefail
build=$(realpath "${1:-build}")
seed=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=40000
# Esc, then Left onto YES ("Exit To Menu?" opens on NO) and Enter.
printf '5 down 29\n%d up 29\n%d down 1\n%d up 1\n%d down 203\n%d up 203\n%d down 28\n%d up 28\n' \
  $((frames - 20)) $((frames - 15)) $((frames - 14)) $((frames - 12)) $((frames - 11)) \
  $((frames - 10)) $((frames - 9)) >"$work/keys"
mkdir -p "$work/save/data"
SDL_AUDIODRIVER=dummy "$build/korvanta" --headless --start --seed "$seed" --replay "$work/keys" \
  --frames "$frames" --save-dir "$work/save" >/dev/null 2>&1
run=$work/save/data/last.krun
[ -f "$run" ] || { echo "verify_peak: the game left no recording" >&2; exit 1; }
/usr/bin/time -f "%M %e" -o "$work/time" "$build/korvanta-verify" "$run" >"$work/verdict"
read -r kb seconds <"$work/time"
played=$(python3 -c "import json; print(json.load(open('$work/verdict'))['frames'])")
python3 - "$kb" "$seconds" "$played" "$(stat -c %s "$run")" "$(cat "$work/verdict")" <<'PY'
import sys
kb, seconds, frames, size, verdict = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
played = frames * 0.015
print(f"verify: {verdict}")
print(f"verify: {frames} frames ({played / 60:.1f} min of play, {size} bytes) in {seconds:.2f} s: "
      f"{played / max(seconds, 0.01):.0f}x real time, peak RSS {kb / 1024:.1f} MB")
PY
