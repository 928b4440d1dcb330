#!/bin/bash
# The headless rules (korvanta-verify, which links the engine, the shared vocabulary and
# the simulation alone) play the same seeded game as the real program, headless, given the
# same keys: both reach the same level, score and lives.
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
# Fire held; walk right in stretches, each ending in a jump; now and then a pause.
ev = ["5 down 29"]
f = 10
for i in range(300):
    ev += [f"{f} down 205", f"{f + 25} up 205", f"{f + 26} down 200", f"{f + 30} up 200"]
    if i % 37 == 36:
        ev += [f"{f + 31} down 197", f"{f + 32} up 197", f"{f + 60} down 197", f"{f + 61} up 197"]
    f += 64 if i % 37 == 36 else 34
open(sys.argv[1], "w").write("\n".join(ev) + "\n")
PY

for seed in 1 3 7; do
    mkdir -p "$work/save$seed/data"
    "$game" --headless --start --seed "$seed" --replay "$work/keys.rec" --frames 2500 \
        --save-dir "$work/save$seed" --dump-state "$work/game$seed.json" ||
        fail "the game did not run (seed $seed)"
    "$verify" --seed "$seed" --inputs "$work/keys.rec" --frames 2500 >"$work/rules$seed.json" ||
        fail "korvanta-verify did not run (seed $seed)"
    python3 - "$work/game$seed.json" "$work/rules$seed.json" "$seed" <<'PY' || exit 1
import json, sys
game, rules, seed = json.load(open(sys.argv[1])), json.load(open(sys.argv[2])), sys.argv[3]
for key in ("level", "score", "lives"):
    if game[key] != rules[key]:
        sys.exit(f"verify_e2e: seed {seed}: {key} {rules[key]} by the rules, {game[key]} in the game")
print(f"seed {seed}: level {rules['level']}, score {rules['score']}, lives {rules['lives']}, "
      f"{rules['frames']} frames" + (", game over" if rules["over"] else ""))
PY
done
"$verify" --seed 1 --inputs "$work/missing.rec" 2>/dev/null && fail "a missing input file was taken"
"$verify" --inputs "$work/keys.rec" 2>/dev/null && fail "a run without a seed was taken"
echo "verify_e2e: the rules alone play the program's game"
