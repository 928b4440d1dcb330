#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Only the game and its assets: the score server, tests and benchmarks come with
# scripts/test.sh.
bash scripts/build.sh build -DKORVANTA_SERVER=OFF -DKORVANTA_TESTS=OFF -DKORVANTA_BENCH=OFF
exec ./build/korvanta "$@"
