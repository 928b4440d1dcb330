#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the floor check's own test, the
# normal build, the same verdicts from clang and unoptimised builds, the AddressSanitizer +
# UndefinedBehaviorSanitizer build, a short run of every fuzzer, and the real SDL backend
# under Xvfb.
# The score server's tests run against a throw-away PostgreSQL cluster started here, and
# render the world page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth \
  libcpp-httplib-dev libmicrohttpd-dev libsqlite3-dev libpq-dev libssl-dev libsodium-dev \
  libseccomp-dev postgresql postgresql-client \
  nginx chromium \
  desktop-file-utils appstream dpkg-dev clang libclang-rt-14-dev curl openssl python3 openbox \
  x11-utils xdotool strace python3-cryptography

# Every case runs here: one that would skip for want of the PostgreSQL cluster, nginx, a
# browser or a display fails instead, and a run in which any case skipped fails. They run
# side by side, but those that need a display (labelled so) on their own, under Xvfb below.
export KORVANTA_TEST_REQUIRE_ALL=1
every_case() { # BUILD_DIR [VARIABLE=VALUE...]
  local dir=$1 log
  shift
  log=$(mktemp)
  env "$@" bash scripts/throwaway-postgres.sh \
    bash -c "cd '$dir' && ctest -j $(nproc) -LE display --output-on-failure" | tee "$log"
  if grep -q "(Skipped)" "$log"; then
    echo "$dir: cases were skipped"
    exit 1
  fi
  rm -f "$log"
}

# The build runs the floor check; this shows it refuses an upward include and call.
bash scripts/floor_check_test.sh

bash scripts/build.sh build -DKORVANTA_WERROR=ON -DKORVANTA_SERVER=ON -DKORVANTA_TESTS=ON \
  -DKORVANTA_BENCH=ON
every_case build KORVANTA_PAGE_SCREENSHOT="$PWD/build/world-page.png" \
  KORVANTA_PHONE_SCREENSHOT="$PWD/build/world-page-phone.png" \
  KORVANTA_ARCHIVE_SCREENSHOT="$PWD/build/world-archive.png"
echo "World page as Chromium draws it: build/world-page.png, on a phone: build/world-page-phone.png," \
  "a week's archive: build/world-archive.png"

# The same verdicts from the clang and the unoptimised builds as from this one.
bash scripts/cross_build_test.sh build

# The install and the .deb, as a packager and a player meet them.
bash scripts/install_test.sh build

bash scripts/build.sh build-asan -DKORVANTA_WERROR=ON -DKORVANTA_SANITIZE=ON -DKORVANTA_BENCH=OFF \
  -DKORVANTA_SERVER=ON -DKORVANTA_TESTS=ON
every_case build-asan ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1

# Every reader of outside bytes under libFuzzer with the sanitizers, briefly; scripts/fuzz.sh
# runs them for as long as asked.
bash scripts/fuzz.sh 8

# The backend players use: a real window under a virtual display, sound to the dummy driver.
shot=$(mktemp --suffix=.png)
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
  ./build/korvanta --frames 300 --screenshot "$shot"
read -r -a b <<<"$(od -An -tu1 -j16 -N8 "$shot")"
w=$(( (b[0]<<24) | (b[1]<<16) | (b[2]<<8) | b[3] )); h=$(( (b[4]<<24) | (b[5]<<16) | (b[6]<<8) | b[7] ))
[ "$(head -c 4 "$shot" | tail -c 3)" = "PNG" ] && [ "$w" = 800 ] && [ "$h" = 600 ] \
  || { echo "SDL smoke run: bad screenshot (${w} x ${h})"; exit 1; }
echo "SDL smoke run: 800 x 600 screenshot written"
rm -f "$shot"

# The play keys through the real window's events: the jump key's and Up's take-off times
# from the key going down.
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
  env -u SDL_VIDEODRIVER ./build/test_window

# Maximize under a real window manager: the player's restarts in full screen, the manager's
# own does not.
bash scripts/wm_test.sh build

# A verified run from the player's keys to the world page's mark, and watched again.
bash tests/e2e/verified_run_e2e.sh build/korvanta build/korvanta-scores build/korvanta-verify
