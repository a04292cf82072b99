#!/usr/bin/env bash
# Makes the README's pictures from the real program: builds it, starts it under its own Xvfb in a
# fresh folder, drives it with synthetic keys and clicks (the DocsPictures end-to-end test) and
# writes small indexed PNGs into docs/, or into the folder given:  scripts/screenshots.sh [FOLDER]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/docs}"
"$here/scripts/install-deps.sh"
build="${ASTRELLE_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target test_e2e
shots="$(mktemp -d)"
trap 'rm -rf "$shots"' EXIT
(cd "$build/tests" && ASTRELLE_DOCS_DIR="$shots" LP_NUM_THREADS=4 ./test_e2e --gtest_filter='DocsPictures.*')
mkdir -p "$out"
for f in "$shots"/*.ppm; do
  name="$(basename "$f" .ppm)"
  # 256 colours keep each picture well under 300 KB.
  convert "$f" -resize '1024x1024>' -colors 256 -strip "PNG8:$out/$name.png"
done
ls -l "$out"
