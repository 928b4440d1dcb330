#!/usr/bin/env bash
# Runs the soak bot (tests/soak) for as long as asked under AddressSanitizer,
# UndefinedBehaviorSanitizer and the leak check, in build-asan:
#   scripts/soak.sh [SECONDS [SEED]]      (default one hour, seed 19)
# The test suite runs the same bot for a short while; this is the long form. The report
# (frames, program starts, levels, frames per state, resident size and heap in use over
# time) is printed at the end, and the run fails on an unknown or stuck state, a sanitizer
# report or a leak.
# The resident size counts the sanitizer's own keeping too (freed blocks held back to catch
# late uses, allocator caches never given back, the call stack of every allocation and free),
# so it rises over a long run where the heap in use does not. To watch the game's own memory,
#   ASAN_OPTIONS=quarantine_size_mb=0:allocator_release_to_os_interval_ms=1000:malloc_context_size=0
# makes it follow the heap, at the cost of catching fewer late uses and of reports without
# the allocation's call stack. A slow rise stays even then: the sanitizer runtimes of this
# compiler generation keep a record (about 200 bytes) of every thread that has ended and was
# joined, and each program start the bot makes in-process starts threads of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
seed=${2:-19}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The test script's sanitizer build, of which only the bot is built here.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" -DKORVANTA_WERROR=ON \
  -DKORVANTA_SANITIZE=ON -DKORVANTA_BENCH=OFF -DKORVANTA_SERVER=ON -DKORVANTA_TESTS=ON >/dev/null
cmake --build build-asan -j "$(nproc)" --target test_soak
cd build-asan
ASAN_OPTIONS=detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS} UBSAN_OPTIONS=print_stacktrace=1 SDL_VIDEODRIVER=dummy \
  SDL_AUDIODRIVER=dummy KORVANTA_SOAK_SECONDS="$seconds" KORVANTA_SOAK_SEED="$seed" \
  ./test_soak
