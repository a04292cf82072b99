#!/usr/bin/env bash
# Installs the build, run and test dependencies from Debian's packages (non-interactive).
set -euo pipefail
pkgs=(build-essential cmake pkg-config g++ libx11-dev libxtst-dev libxrandr-dev libgl1-mesa-dev libglx-dev
      libgl1-mesa-dri libxdamage-dev  # the pacing benchmark counts the frames the display shows
      libpng-dev zlib1g-dev libfreetype-dev fonts-dejavu-core fonts-nanum libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth x11-utils x11-xkb-utils xkb-data xdotool imagemagick alsa-oss libasound2-plugins
      clang libclang-rt-dev)  # the libFuzzer build (fuzz/): clang and its fuzzer and sanitizer runtimes
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
