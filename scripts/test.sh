#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test twice: a plain build and one
# with AddressSanitizer and UndefinedBehaviorSanitizer. X tests run on a private Xvfb display.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"
status=0
for variant in plain sanitize; do
  dir="$here/build-test-$variant"
  san=OFF
  [ "$variant" = sanitize ] && san=ON
  cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DASTRELLE_SANITIZE=$san >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "=== tests: $variant build ==="
  # llvmpipe starts a thread per core for every GL test; a few each keeps parallel tests from starving.
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=0 LP_NUM_THREADS=2 \
      xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$jobs") || status=1
done
exit $status
