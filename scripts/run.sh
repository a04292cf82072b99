#!/usr/bin/env bash
# Installs what the game needs, builds it, lays out its resource tree and starts it
# (under Xvfb when there is no display; through padsp or aoss when there is no "/dev/dsp").
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
# ASTRELLE_BUILD_DIR picks another build folder (CI starts the game from its test build).
build="${ASTRELLE_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target astrelle resource_tree
cd "$build/run"
# The game plays through "/dev/dsp"; without one, the system's OSS emulation serves it.
launch=()
if [ ! -e /dev/dsp ]; then
  if command -v padsp >/dev/null 2>&1; then
    launch=(padsp)
  elif command -v aoss >/dev/null 2>&1; then
    launch=(aoss)
  fi
fi
if [ -n "${DISPLAY:-}" ]; then
  exec ${launch[@]+"${launch[@]}"} ../astrelle
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ${launch[@]+"${launch[@]}"} ../astrelle
fi
