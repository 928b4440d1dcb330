#!/usr/bin/env bash
# Installs the Debian packages that building and playing the game need, only when missing.
# Further packages (the score server's and the test-only ones) may be named as arguments.
set -euo pipefail
packages=(
  g++ cmake make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libcurl4-openssl-dev zlib1g-dev
  libsodium-dev
  libcairo2-dev libvorbis-dev libogg-dev libstb-dev fonts-dejavu-core fonts-dejavu-extra
  xdg-utils
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
