#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test twice: a plain build and one
# with AddressSanitizer and UndefinedBehaviorSanitizer. A third build with ThreadSanitizer holds
# and runs only the tests of the threaded code (see ASTRELLE_TSAN_TESTS in tests/CMakeLists.txt).
# X tests run on a private Xvfb display. Then every libFuzzer target (fuzz/, a clang build) runs
# for 30 seconds, side by side; a crash, sanitizer report or hang there fails the run too.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
jobs="$(nproc)"
e2e_jobs=$(( jobs / 4 > 2 ? jobs / 4 : 2 ))
status=0
for variant in plain sanitize tsan; do
  dir="$here/build-test-$variant"
  flags=(-DASTRELLE_SANITIZE=OFF -DASTRELLE_TSAN=OFF)
  [ "$variant" = sanitize ] && flags=(-DASTRELLE_SANITIZE=ON -DASTRELLE_TSAN=OFF)
  [ "$variant" = tsan ] && flags=(-DASTRELLE_SANITIZE=OFF -DASTRELLE_TSAN=ON -DASTRELLE_BENCHMARKS=OFF)
  # CI builds with warnings as errors: a new warning fails the run.
  flags+=(-DASTRELLE_WERROR=ON)
  cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "=== tests: $variant build ==="
  # llvmpipe starts a thread per core for every GL test; a few each keeps parallel tests from starving.
  # A ThreadSanitizer report makes the test's process exit non-zero, so ctest counts it as failed.
  # The end-to-end tests drive the real program by the clock: starved of processors they time
  # out, so they run after the rest, a few at a time, and a timing failure gets one more try.
  (cd "$dir" && ASAN_OPTIONS=detect_leaks=0 LP_NUM_THREADS=2 TSAN_OPTIONS=second_deadlock_stack=1 \
      xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$jobs" -LE e2e) || status=1
  if [ "$variant" != tsan ]; then
    (cd "$dir" && ASAN_OPTIONS=detect_leaks=0 LP_NUM_THREADS=2 \
        xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$e2e_jobs" -L e2e --repeat until-pass:2) || status=1
  fi
done
# The README's other commands, from the plain test build: the game starts and reaches its
# start-up notice, and the picture script makes its pictures.
plain="$here/build-test-plain"
rm -f "$plain/run/Error.out"
# The game runs in a session of its own, so that it ends with everything run.sh started for it
# (xvfb-run, its Xvfb, sound emulation) by the one id, and no other copy of the game is touched.
env -u DISPLAY ASTRELLE_BUILD_DIR="$plain" setsid bash "$here/scripts/run.sh" >/dev/null 2>&1 &
game=$!
started=0
for _ in $(seq 1 600); do
  if grep -q "max texture size" "$plain/run/Error.out" 2>/dev/null; then started=1; break; fi
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
kill -TERM -- "-$game" 2>/dev/null || true
for _ in $(seq 1 100); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
kill -KILL -- "-$game" 2>/dev/null || true
wait "$game" 2>/dev/null || true
if [ "$started" = 1 ]; then
  echo "scripts/run.sh: the game started"
else
  echo "scripts/run.sh: the game did not start"; status=1
fi
# The pictures go to a scratch folder: docs/ keeps what the developer has there.
pictures="$(mktemp -d)"
if ASTRELLE_BUILD_DIR="$plain" bash "$here/scripts/screenshots.sh" "$pictures" >/dev/null && ls "$pictures"/*.png >/dev/null 2>&1; then
  echo "scripts/screenshots.sh: made $(ls "$pictures"/*.png | wc -l) pictures"
else
  echo "scripts/screenshots.sh failed"; status=1
fi
rm -rf "$pictures"
echo "=== fuzz targets: 30 s each ==="
fuzz_start=$(date +%s)
ASTRELLE_WERROR=ON ASTRELLE_FUZZ_BUILD="$here/build-test-fuzz" "$here/scripts/fuzz.sh" --all 30 || status=1
echo "fuzz build and runs took $(( $(date +%s) - fuzz_start )) s"
exit $status
