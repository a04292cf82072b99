#!/usr/bin/env bash
# Installs what the game needs, builds it, lays out its resource tree and starts it
# (under Xvfb when there is no display).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
# ASTRELLE_BUILD_DIR picks another build folder (CI starts the game from its test build).
build="${ASTRELLE_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target astrelle resource_tree
cd "$build/run"
if [ -n "${DISPLAY:-}" ]; then
  exec ../astrelle
else
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ../astrelle
fi
