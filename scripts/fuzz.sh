#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz and runs each for a while:  scripts/fuzz.sh [SECONDS [TARGET...]]
# (default 60 s each, every target, the score server's among them). Every target first
# replays its kept regression inputs (fuzz/regressions/TARGET), then fuzzes from the
# game-made seeds and its own growing corpus (build-fuzz/corpus/TARGET). A finding is
# written to build-fuzz/findings/ and fails the run. One process per target at a time:
# the machine is shared.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DKORVANTA_FUZZ=ON -DKORVANTA_TESTS=OFF -DKORVANTA_BENCH=OFF -DKORVANTA_SERVER=ON \
  -DKORVANTA_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build-fuzz/fuzz_*; do
    name=${f#build-fuzz/fuzz_}
    case $name in seeds | server_seeds) ;; *) targets+=("$name") ;; esac
  done
fi

mkdir -p build-fuzz/findings
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
for t in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$t
  mkdir -p "$corpus"
  regressions=()
  if [ -d "fuzz/regressions/$t" ]; then
    mapfile -t regressions < <(find "fuzz/regressions/$t" -type f | sort)
  fi
  if [ ${#regressions[@]} -gt 0 ]; then
    "./build-fuzz/fuzz_$t" "${regressions[@]}" >/dev/null 2>&1 \
      || { echo "fuzz $t: a kept regression input fails again"; exit 1; }
  fi
  log=build-fuzz/findings/$t.log
  if ! "./build-fuzz/fuzz_$t" "$corpus" "build-fuzz/fuzz-seeds/$t" -max_total_time="$seconds" \
       -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/findings/$t-" >"$log" 2>&1; then
    echo "fuzz $t: FOUND A PROBLEM (see $log)"
    tail -n 40 "$log"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz $t: $runs runs in ${seconds} s, no finding"
done
