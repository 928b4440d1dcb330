#!/usr/bin/env bash
# The floor fences, tried: in a scratch copy of the sources, a file of the simulation that
# includes the shell's header does not compile, and one that climbs out of its folder to it
# fails the floor check; a file of the high scores that calls into the shell through a
# declaration written by hand fails the floor check. Each planted file is also put where it
# may stand (in the shell's folder, in the app's), and builds there: what fails is the
# direction, not the file.
#   scripts/floor_check_test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
scratch=$(mktemp -d /tmp/korvanta-floors-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
log=$scratch/build.log
fail() {
  echo "floor_check_test: $*" >&2
  [ -f "$log" ] && tail -n 30 "$log" >&2
  exit 1
}

mkdir -p "$scratch/tools/assetgen"
cp -r "$source/CMakeLists.txt" "$source/cmake" "$source/src" "$source/packaging" "$scratch/"
cp "$source/tools/assetgen/assets.tsv" "$scratch/tools/assetgen/" # listed by the install rules
# Unoptimised and without debug information: only whether it builds matters here. The
# compiler cache, where there is one, sees the same relative paths on every run.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$scratch CCACHE_NOHASHDIR=1
fi
cmake -S "$scratch" -B "$scratch/build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DKORVANTA_TESTS=OFF -DKORVANTA_BENCH=OFF -DKORVANTA_SERVER=OFF \
  "${launcher[@]}" >"$log" 2>&1 || fail "the scratch copy does not configure"

# Builds the floors and their check with one planted file; "pass" or "fail" is what must happen.
try() {
  local expect=$1 file=$2 what=$3 content=$4
  mkdir -p "$(dirname "$scratch/src/$file")"
  printf '%s\n' "$content" >"$scratch/src/$file"
  local built=fail
  cmake --build "$scratch/build" --target floor_check -j "$(nproc)" >"$log" 2>&1 && built=pass
  rm "$scratch/src/$file"
  [ "$built" = "$expect" ] || fail "$what: expected the build to $expect, it did not"
  echo "floor_check_test: $what: the build did $expect"
}

try pass floor_probe.txt "nothing planted" ""

upward_include='#include "shell/shell.h"
void FloorProbe(Shell& shell) { shell.Frames = 0; }'
try fail world/floor_probe.cpp "the simulation includes the shell" "$upward_include"
grep -q "shell/shell.h: No such file" "$log" || fail "the include failed for another reason"
try pass shell/floor_probe.cpp "the shell includes itself" "$upward_include"

# A header that includes nothing of the shell's floor compiles from anywhere by its path.
try fail world/floor_probe.cpp "the simulation climbs out of its folder to the shell" \
  '#include "../shell/layers.h"'
grep -q "world/floor_probe.cpp:1:#include \"../shell/layers.h\"" "$log" ||
  fail "refused for another reason"

upward_call='#include <cstdint>
struct Shell;
void ChangeLayers(Shell& p, uint16_t from, uint16_t to);
void FloorProbe(Shell& shell) { ChangeLayers(shell, 0, 1); }'
try fail scores/floor_probe.cpp "the high scores call the shell" "$upward_call"
grep -qF "korvanta_scores uses ChangeLayers(Shell&, unsigned short, unsigned short) (defined in korvanta_shell)" \
  "$log" || fail "the check failed for another reason"
try pass app/floor_probe.cpp "the app calls the shell" "$upward_call"
echo "floor_check_test: an upward include and an upward call each fail the build"
