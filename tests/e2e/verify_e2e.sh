#!/bin/bash
# korvanta-verify (which links the shared vocabulary and the simulation alone) plays the
# recordings the real program leaves: a game played headless to its end is verified at the
# score the game reached, and a recording changed by one byte, or one with a made-up score,
# is not. Bad arguments are refused with a reason. It links no SDL, and it opens nothing but
# the recording and its libraries: no picture, mesh or sound.
# Usage: verify_e2e.sh KORVANTA KORVANTA-VERIFY
set -u
game=$1
verify=$2
work=$(mktemp -d /tmp/korvanta_verify_e2e.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "verify_e2e: $*" >&2
    exit 1
}

python3 - "$work/keys.rec" <<'PY'
import sys
# Fire held; walk right in stretches, each ending in a jump, by Up from a stand or by the
# jump key (Space) on the run; now and then a pause; then "Exit To Menu?", Left onto YES and
# Enter, which ends the game.
ev = ["5 down 29"]
f = 10
for i in range(60):
    if i % 2:
        ev += [f"{f} down 205", f"{f + 18} down 57", f"{f + 20} up 57", f"{f + 30} up 205"]
    else:
        ev += [f"{f} down 205", f"{f + 25} up 205", f"{f + 26} down 200", f"{f + 30} up 200"]
    if i % 37 == 36:
        ev += [f"{f + 31} down 197", f"{f + 32} up 197", f"{f + 60} down 197", f"{f + 61} up 197"]
    f += 64 if i % 37 == 36 else 34
ev += [f"{f} up 29", f"{f + 5} down 1", f"{f + 6} up 1", f"{f + 8} down 203", f"{f + 9} up 203"]
ev += [f"{f + 10} down 28", f"{f + 11} up 28"]
open(sys.argv[1], "w").write("\n".join(ev) + "\n")
PY

for seed in 1 22; do
    save=$work/save$seed
    mkdir -p "$save/data"
    "$game" --headless --start --seed "$seed" --replay "$work/keys.rec" --frames 2500 \
        --save-dir "$save" >/dev/null 2>&1 || fail "the game did not run (seed $seed)"
    run=$save/data/last.krun
    [ -f "$run" ] || fail "the game left no recording (seed $seed)"
    "$verify" "$run" >"$work/verdict.json" || fail "not verified (seed $seed): $(cat "$work/verdict.json")"
    if command -v strace >/dev/null; then
        # An empty folder as --data (which callers may still pass): verified all the same.
        mkdir -p "$work/no-data"
        # The leak check cannot run under ptrace (the runs above made it); a sanitizer's
        # runtime reads /proc/self, which holds nothing of the game.
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
            strace -f -o "$work/opened.txt" -e trace=open,openat "$verify" --data "$work/no-data" \
            "$run" >/dev/null || fail "not verified under strace (seed $seed)"
        # Whatever it opens beyond its libraries is the recording alone.
        others=$(grep -E 'open(at)?\(' "$work/opened.txt" | grep -v -e '/etc/ld\.so' -e '\.so[.0-9]*"' |
            grep -v -e '"/proc/self/' | grep -v -F "\"$run\"" || true)
        [ -z "$others" ] || fail "the verifier opened more than the recording: $others"
    else
        echo "verify_e2e: no strace here; what the verifier opens is not checked"
    fi
    python3 - "$work/verdict.json" "$seed" <<'PY' || exit 1
import json, sys
v, seed = json.load(open(sys.argv[1])), sys.argv[2]
if v["verdict"] != "verified" or v["score"] != v["claimed_score"] or v["frames"] < 2000:
    sys.exit(f"verify_e2e: seed {seed}: {v}")
# A game started with --seed is a game of no player; every frame counts at the fixed step.
if v["origin"] != "none" or "pk" in v or v["played_ms"] != 15 * v["frames"]:
    sys.exit(f"verify_e2e: seed {seed}: origin or played time: {v}")
print(f"seed {seed}: verified at score {v['score']}, level {v['level']}, {v['frames']} frames")
PY
    # One byte changed in the middle: refused, and the status says not verified.
    python3 - "$run" "$work/changed.krun" <<'PY'
import sys
b = bytearray(open(sys.argv[1], "rb").read())
b[len(b) // 2] ^= 1
open(sys.argv[2], "wb").write(b)
PY
    "$verify" "$work/changed.krun" >"$work/changed.json"
    [ $? -eq 1 ] || fail "a changed recording was not refused: $(cat "$work/changed.json")"
    grep -q '"verdict":"invalid: ' "$work/changed.json" || fail "changed: $(cat "$work/changed.json")"
    # Refused before any replay (unreadable, or of another version): no score or level is
    # made up from a world that was never set up.
    python3 - "$run" "$work/other.krun" <<'PY'
import sys, zlib
b = bytearray(open(sys.argv[1], "rb").read()[:-4])
b[6] = ord("9")  # the version's first character
open(sys.argv[2], "wb").write(b + zlib.crc32(b).to_bytes(4, "little"))
PY
    "$verify" "$work/other.krun" >"$work/other.json"
    for f in changed other; do
        python3 - "$work/$f.json" <<'PY' || exit 1
import json, sys
v = json.load(open(sys.argv[1]))
if "score" in v or "level" in v or v["verdict"] == "verified":
    sys.exit(f"verify_e2e: a recording refused before its replay: {v}")
PY
    done
    grep -q '"verdict":"other version"' "$work/other.json" || fail "other: $(cat "$work/other.json")"
done

# The rules alone: nothing of SDL is linked.
if ldd "$verify" | grep -i sdl; then fail "the verifier links SDL"; fi

"$verify" >/dev/null 2>"$work/usage.txt"
[ $? -eq 2 ] && grep -q "a recording is needed" "$work/usage.txt" || fail "no file: $(cat "$work/usage.txt")"
"$verify" "$work/none.krun" >/dev/null 2>"$work/usage.txt"
[ $? -eq 2 ] && grep -q "cannot read" "$work/usage.txt" || fail "missing file: $(cat "$work/usage.txt")"
"$verify" "$work/none.krun" --data >/dev/null 2>"$work/usage.txt"
[ $? -eq 2 ] && grep -q "needs a folder" "$work/usage.txt" || fail "--data alone: $(cat "$work/usage.txt")"
echo "verify_e2e: the recordings the game leaves are verified; changed ones are not"
