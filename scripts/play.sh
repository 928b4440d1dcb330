#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The score server is not needed to play (scripts/test.sh builds it).
bash scripts/build.sh build -DKORVANTA_SERVER=OFF
exec ./build/korvanta "$@"
