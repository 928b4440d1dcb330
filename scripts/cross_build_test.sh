#!/usr/bin/env bash
# The same verdict from every build. Besides the normal build (g++, optimised), the game and
# korvanta-verify are built by clang and by g++ unoptimised (-O0); each of the three plays
# the same seeded games headless from the same keys, and each recording is verified by all
# three verifiers. Every verifier must find every recording verified, at the same score,
# level and frame count: the rules come out alike whichever compiler and optimisation
# built the recorder and the judge.
#   scripts/cross_build_test.sh [NORMAL_BUILD]     (default build; built already)
set -euo pipefail
cd "$(dirname "$0")/.."
normal=$(realpath "${1:-build}")
work=$(mktemp -d /tmp/korvanta-cross-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "cross_build_test: $*" >&2
  exit 1
}
[ -x "$normal/korvanta" ] && [ -x "$normal/korvanta-verify" ] || fail "build $normal first"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Only the game and the verifier; the pictures and sounds are the normal build's.
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "${launcher[@]}" -DKORVANTA_WERROR=ON -DKORVANTA_TESTS=OFF \
    -DKORVANTA_BENCH=OFF -DKORVANTA_SERVER=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target korvanta korvanta-verify >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; fail "$dir did not build"; }
  for folder in data sound; do ln -sfn "$normal/$folder" "$dir/$folder"; done
}
start=$SECONDS
build build-clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
build build-O0 -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0
echo "cross_build_test: clang and -O0 builds ready in $((SECONDS - start)) s"
builds=("$normal" "$PWD/build-clang" "$PWD/build-O0")

# Keys for a game, from its seed: fire held throughout; stretches of walking right, each
# ending in a jump; now and then back a little (lying down on the way), or standing to aim
# and charge a ball; one pause. At frame END every key is let go, and "Exit To Menu?" and
# Enter end the game, which writes its recording.
keys() { # SEED END FILE
  python3 - "$@" <<'PY'
import random, sys
rng, end = random.Random(int(sys.argv[1])), int(sys.argv[2])
LEFT, RIGHT, UP, DOWN, HOLD, FIRE, CHARGE, PAUSE, ESC, ENTER = 203, 205, 200, 208, 44, 29, 45, 197, 1, 28
events = [(5, "down", FIRE)]
def tap(at, key, length=1):
    events.extend([(at, "down", key), (at + length, "up", key)])
f, paused = 10, False
while f < end:
    r, walk = rng.random(), rng.randint(15, 40)
    if r < 0.1:
        tap(f, LEFT, walk)
        if rng.random() < 0.5:
            tap(f + walk // 2, DOWN, walk // 2)
    elif r < 0.2:
        tap(f, HOLD, walk)
        tap(f + 2, CHARGE, walk - 4)
    else:
        tap(f, RIGHT, walk)
    tap(f + walk + 1, UP, rng.randint(3, 12))
    f += walk + 14
    if not paused and f > 1000:
        tap(f, PAUSE)
        tap(f + 30, PAUSE)
        f, paused = f + 35, True
held, lines = set(), []
for at, what, key in sorted(events, key=lambda e: e[0]):
    if at >= end - 10:
        break
    (held.add if what == "down" else held.discard)(key)
    lines.append(f"{at} {what} {key}")
lines += [f"{end - 10} up {key}" for key in sorted(held)]
# Esc, then Left onto YES ("Exit To Menu?" opens on NO) and Enter.
lines += [f"{end} down {ESC}", f"{end + 1} up {ESC}", f"{end + 3} down {LEFT}", f"{end + 4} up {LEFT}"]
lines += [f"{end + 5} down {ENTER}", f"{end + 6} up {ENTER}"]
open(sys.argv[3], "w").write("\n".join(lines) + "\n")
PY
}

play() { # BUILD SEED KEYS SAVE
  rm -rf "$4"
  mkdir -p "$4/data"
  "$1/korvanta" --headless --start --seed "$2" --replay "$3" --frames 3000 --save-dir "$4" \
    >"$work/game.log" 2>&1 || fail "$1: the game did not run (seed $2): $(tail -n 5 "$work/game.log")"
}

games=(8 17 40)
for seed in "${games[@]}"; do
  # The first end, from frame 2000 on, that comes in play (not while a level starts anew
  # after a death), as the normal build plays it: the others must play it the same.
  ended=
  for end in $(seq 2000 40 2400); do
    keys "$seed" "$end" "$work/keys$seed.rec"
    play "$normal" "$seed" "$work/keys$seed.rec" "$work/probe"
    if [ -f "$work/probe/data/last.krun" ]; then
      ended=$end
      break
    fi
  done
  [ -n "$ended" ] || fail "seed $seed: no end of the keys ended the game"
  for b in "${!builds[@]}"; do
    save=$work/save-$seed-$b
    play "${builds[$b]}" "$seed" "$work/keys$seed.rec" "$save"
    [ -f "$save/data/last.krun" ] || fail "${builds[$b]}: the game did not end (seed $seed)"
    for v in "${!builds[@]}"; do
      "${builds[$v]}/korvanta-verify" "$save/data/last.krun" >"$work/verdict-$seed-$b-$v.json" ||
        fail "recorded by ${builds[$b]}, verified by ${builds[$v]} (seed $seed): $(cat "$work/verdict-$seed-$b-$v.json")"
    done
  done
done

python3 - "$work" "${#builds[@]}" "${games[@]}" <<'PY'
import json, sys
work, count, seeds = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
for seed in seeds:
    found = {}
    for b in range(count):
        for v in range(count):
            found[b, v] = json.load(open(f"{work}/verdict-{seed}-{b}-{v}.json"))
    first = found[0, 0]
    if first["verdict"] != "verified" or first["score"] != first["claimed_score"] or first["frames"] < 2000:
        sys.exit(f"cross_build_test: seed {seed}: {first}")
    for key, v in found.items():
        if v != first:
            sys.exit(f"cross_build_test: seed {seed}: recorded by build {key[0]}, verified by "
                     f"build {key[1]}: {v}, not {first}")
    print(f"cross_build_test: seed {seed}: every build's recording verified by every build at "
          f"score {first['score']}, level {first['level']}, {first['frames']} frames")
PY
echo "cross_build_test: g++ -O2, clang -O2 and g++ -O0 give the same verdicts ($((SECONDS - start)) s)"
