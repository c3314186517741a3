#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, when any
# are missing. As root it uses apt-get; otherwise it prints the command to
# run and fails.
set -euo pipefail

packages=(
  g++ cmake ninja-build
  libfltk1.3-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation
  libgtest-dev
  libstorm-dev
  xvfb xdotool imagemagick
  openbox x11-utils
  libbenchmark-dev
  zlib1g-dev libbz2-dev
  libpng-dev libgif-dev nlohmann-json3-dev
  libsdl2-dev
  fonts-wine desktop-file-utils
  xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y "${missing[@]}" || { apt-get update && apt-get install -y "${missing[@]}"; }
