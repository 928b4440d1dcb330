#!/usr/bin/env bash
# The floor check: no floor calls one it does not stand on.
#   floor_check.sh FLOORS_TABLE NM SOURCE_DIR
# FLOORS_TABLE has one line per floor: its name, its library, and the floors it may call.
# Each floor's include root already keeps it from including a header above it; this check
# catches what an include does not: a function or variable declared by hand and defined in
# a floor the caller may not call. Such a symbol is left undefined in the caller's library,
# and is defined by no floor it may call but by one it may not. Weak definitions (inline
# functions and templates, which every library that uses one carries itself) and symbols of
# outside libraries prove nothing and are passed over.
# Includes that climb out of a folder ("../") or name an absolute path would step around the
# include roots: they are refused too.
set -euo pipefail
table=$1
nm=$2
sources=$3

bad_includes=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(/|[^"]*\.\./)' \
  "$sources" --include='*.cpp' --include='*.h' || true)
if [ -n "$bad_includes" ]; then
  echo "floor check: includes must name a path from a floor's include root, not climb out of a folder:" >&2
  echo "$bad_includes" >&2
  exit 1
fi

# "floor U symbol" for every symbol a floor's library leaves undefined, "floor D symbol" for
# every one it defines strongly or weakly, "floor S symbol" for the strong definitions.
symbols() {
  while read -r floor library _; do
    [ -n "$floor" ] || continue
    "$nm" -P -g "$library" | awk -v floor="$floor" '
      NF < 2 { next }
      $2 == "U" { print floor, "U", $1; next }
      $2 ~ /^[wv]$/ { next }
      { print floor, "D", $1 }
      $2 !~ /^[WV]$/ { print floor, "S", $1 }'
  done <"$table"
}

found=$(symbols | awk -v tablefile="$table" '
  BEGIN {
    while ((getline line < tablefile) > 0) {
      n = split(line, f, " ")
      if (n < 2) continue
      order[++floors] = f[1]
      may[f[1], f[1]] = 1
      for (i = 3; i <= n; ++i) may[f[1], f[i]] = 1
    }
  }
  $2 == "U" { undefined[$1, $3] = 1; next }
  $2 == "D" { defined[$1, $3] = 1; next }
  $2 == "S" { if (!($3 in strong)) strong[$3] = $1; else strong[$3] = strong[$3] " " $1 }
  END {
    for (key in undefined) {
      split(key, k, SUBSEP)
      caller = k[1]; symbol = k[2]
      if (!(symbol in strong)) continue
      reachable = 0
      for (i = 1; i <= floors; ++i)
        if (may[caller, order[i]] && defined[order[i], symbol]) reachable = 1
      if (reachable) continue
      print "  " caller " uses " symbol " (defined in " strong[symbol] ")"
    }
  }' | sort)

if [ -n "$found" ]; then
  echo "floor check: a floor calls one it does not stand on (see the floors in CMakeLists.txt):" >&2
  if command -v c++filt >/dev/null; then
    c++filt <<<"$found" >&2
  else
    echo "$found" >&2
  fi
  exit 1
fi
