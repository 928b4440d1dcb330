#!/usr/bin/env bash
# Installs a built folder into a scratch prefix and checks the install as a player and a
# packager meet it: the installed program runs with its files in the player's folder and
# none in the install, the desktop entry and metainfo validate, and the .deb holds it all.
#   scripts/install_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
touch "$work/installed"

# The installed program as a player starts it: HOME and XDG_DATA_HOME of its own.
home=$work/home
mkdir -p "$home"
HOME=$home XDG_DATA_HOME=$home/xdg SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$prefix/bin/korvanta" --headless --frames 60
[ -f "$home/xdg/korvanta/data/settings.dat" ] || fail "no settings in \$XDG_DATA_HOME/korvanta/data"
written=$(find "$prefix" -newer "$work/installed" -print)
[ -z "$written" ] || fail "the program wrote into its install: $written"
# Without XDG_DATA_HOME the desktop's default under HOME holds them.
HOME=$home SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy env -u XDG_DATA_HOME \
  "$prefix/bin/korvanta" --headless --frames 2
[ -f "$home/.local/share/korvanta/data/settings.dat" ] || fail "no settings in ~/.local/share/korvanta"
HOME=$home "$prefix/bin/korvanta" --headless --frames 2 --save-dir "$work/saves"
[ -f "$work/saves/data/settings.dat" ] || fail "--save-dir was not used"
"$prefix/bin/korvanta" --help | grep -q 'XDG_DATA_HOME' || fail "--help does not say where files go"

desktop-file-validate "$prefix/share/applications/korvanta.desktop"
desktop-file-validate "$prefix/share/applications/korvanta-watch.desktop"
grep -q 'MimeType=application/x-korvanta-run;' "$prefix/share/applications/korvanta-watch.desktop" \
  || fail "the replay's desktop entry does not open recordings"
grep -q 'type="application/x-korvanta-run"' "$prefix/share/mime/packages/korvanta.xml" \
  || fail "no file type for recordings"
# A game's recording, replayed by the installed verifier and watched by the installed game.
HOME=$home SDL_AUDIODRIVER=dummy "$prefix/bin/korvanta" --headless --start --seed 4 \
  --save-dir "$work/played" --frames 400 --replay <(printf '300 down 1\n301 up 1\n303 down 203\n304 up 203\n305 down 28\n306 up 28\n')
run=$work/played/data/last.krun
[ -f "$run" ] || fail "the installed game left no recording"
"$prefix/bin/korvanta-verify" "$run" | grep -q '"verdict":"verified"' || fail "the installed verifier did not verify"
HOME=$home "$prefix/bin/korvanta" --watch "$run" --headless | grep -q "ended: verified" \
  || fail "--watch of the recording did not play it to its end"
appstreamcli validate --no-net --pedantic "$prefix"/share/metainfo/*.metainfo.xml >/dev/null \
  || appstreamcli validate --no-net --pedantic "$prefix"/share/metainfo/*.metainfo.xml
png_size() { # width x height from the PNG header
  local b
  read -r -a b <<<"$(od -An -tu1 -j16 -N8 "$1")"
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}
for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/korvanta.png
  [ -f "$icon" ] && [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "no ${size} px icon"
done
[ -f "$prefix/share/man/man6/korvanta.6" ] || fail "no man page"
[ -f "$prefix/share/man/man1/korvanta-verify.1" ] || fail "no man page for korvanta-verify"
grep -q 'korvanta\\-verify' "$prefix/share/man/man6/korvanta.6" || fail "korvanta(6) does not name korvanta-verify"

# The package: built from the same build folder, then its contents listed.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/*.deb)
dpkg-deb -c "$deb" >"$work/contents"
for f in ./usr/bin/korvanta ./usr/bin/korvanta-verify ./usr/share/korvanta/data/sprite.x \
  ./usr/share/applications/korvanta-watch.desktop ./usr/share/mime/packages/korvanta.xml \
  ./usr/share/korvanta/data/_font/Haettenschweiler.wid ./usr/share/korvanta/sound/ \
  ./usr/share/applications/korvanta.desktop ./usr/share/metainfo/ \
  ./usr/share/icons/hicolor/48x48/apps/korvanta.png ./usr/share/man/man6/korvanta.6 \
  ./usr/share/man/man1/korvanta-verify.1; do
  grep -qF " $f" "$work/contents" || fail "the .deb lacks $f"
done
! grep -E '\.(dat|tmp|bad|key|num|up)$' "$work/contents" || fail "the .deb carries a player's file"
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "the .deb does not depend on SDL2"
dpkg-deb -f "$deb" Depends | grep -q libsodium23 || fail "the .deb does not depend on libsodium23"
# SDL_image, SDL_mixer and libcurl are loaded by name, so no link records them: the package
# must name them.
for lib in libsdl2-image-2.0-0 libsdl2-mixer-2.0-0 libcurl4; do
  dpkg-deb -f "$deb" Depends | grep -q "$lib" || fail "the .deb does not depend on $lib"
done
cp "$deb" "$build/"
echo "install test: installed program, desktop entry, metainfo, icons, man pages and $(basename "$deb") checked"
