#!/usr/bin/env bash
# Runs a libFuzzer target of fuzz/ for a number of seconds:  scripts/fuzz.sh NAME SECONDS
# or every target side by side:                               scripts/fuzz.sh --all SECONDS
# Builds the clang fuzz build first (ASTRELLE_FUZZ; in build-fuzz, or ASTRELLE_FUZZ_BUILD). Each target starts from its seed
# corpus (written from the shipped files at build time), the committed inputs of earlier findings in
# fuzz/regressions/NAME and what earlier runs kept (build-fuzz/fuzz/corpus/NAME), with its keyword
# dictionary. A crash, a sanitizer report, an input that runs longer than 10 s or a run that does
# not end exits non-zero; the input is kept under build-fuzz/fuzz/findings. Every input that took
# 1 s or more is listed after the target's line, and kept there too.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${ASTRELLE_FUZZ_BUILD:-$here/build-fuzz}"
if [ $# -ne 2 ]; then
  echo "usage: $0 NAME|--all SECONDS" >&2
  exit 2
fi
name="$1"
seconds="$2"

# ASTRELLE_FUZZ_NO_BUILD=1 runs what is built (for several runs side by side after one build).
if [ "${ASTRELLE_FUZZ_NO_BUILD:-0}" != 1 ]; then
  CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DASTRELLE_FUZZ=ON \
      -DASTRELLE_WERROR="${ASTRELLE_WERROR:-OFF}" >/dev/null
  cmake --build "$build" -j"$(nproc)" >/dev/null
fi

dict_of() {
  case "$1" in
    fuzz_ship|fuzz_ship_patch) echo ship ;;
    fuzz_region) echo region ;;
    fuzz_prefs_*) echo prefs ;;
    fuzz_menu|fuzz_ui_text) echo language ;;
    fuzz_png|fuzz_bmp) echo image ;;
    fuzz_wav) echo wav ;;
    fuzz_udp) echo udp ;;
    fuzz_typing) echo typing ;;
    *) echo headers ;;
  esac
}

run_one() {
  local target="$1" bin="$build/fuzz/$1"
  [ -x "$bin" ] || { echo "no fuzz target $1" >&2; return 2; }
  local corpus="$build/fuzz/corpus/$target" findings="$build/fuzz/findings"
  mkdir -p "$corpus" "$findings"
  local dirs=("$corpus" "$build/fuzz/seeds/$target")
  [ -d "$here/fuzz/regressions/$target" ] && dirs+=("$here/fuzz/regressions/$target")
  local log="$build/fuzz/$target.log"
  local status=0
  # The drawing targets need a display: each gets a private Xvfb (started one after the other, as
  # xvfb-run -a picks its display number by a check that races). llvmpipe keeps to one thread.
  local display=()
  case "$target" in
    fuzz_menu|fuzz_ui_text|fuzz_png|fuzz_bmp|fuzz_typing)
      display=(xvfb-run -a -s "-screen 0 1280x1024x24")
      sleep "${2:-0}" ;;
  esac
  # An input that runs 10 s is a finding (no reader should take that long); one of 1 s or more is
  # listed by the targets' own timer (each one, where libFuzzer's -report_slow_units keeps only
  # those slower than every one before) and kept in the findings.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LP_NUM_THREADS=1 \
    ASTRELLE_FUZZ_SLOW="$findings" timeout -k 10 $((seconds + 180)) "${display[@]}" \
    "$bin" -max_total_time="$seconds" -timeout=10 -report_slow_units=1 -rss_limit_mb=4096 -max_len=200000 \
      -close_fd_mask=1 -print_final_stats=1 -dict="$here/fuzz/dict/$(dict_of "$target").dict" \
      -artifact_prefix="$findings/$target-" "${dirs[@]}" >"$log" 2>&1 || status=$?
  local runs
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)"
  local slow
  slow="$(grep -c '^fuzz: slow input' "$log" || true)"
  if [ "$status" -ne 0 ]; then
    echo "FAIL $target after $runs inputs (exit $status); the log is $log:"
    grep -E -A30 'ERROR:|runtime error|==[0-9]+==|deadly signal|timeout' "$log" | head -60
  else
    echo "ok   $target: $runs inputs in $seconds s, $slow of them 1 s or slower"
  fi
  grep '^fuzz: slow input' "$log" | sed 's/^fuzz: /     /' || true
  [ "$status" -eq 0 ]
}

if [ "$name" = "--all" ]; then
  targets=()
  for bin in "$build"/fuzz/fuzz_*; do
    [ -x "$bin" ] && [ -f "$bin" ] && targets+=("$(basename "$bin")")
  done
  # As many at once as there are cores (or ASTRELLE_FUZZ_JOBS); each target runs on one.
  status=0
  running=0
  for t in "${targets[@]}"; do
    if [ "$running" -ge "${ASTRELLE_FUZZ_JOBS:-$(nproc)}" ]; then
      wait -n || status=1
      running=$((running - 1))
    fi
    run_one "$t" "$running" &
    running=$((running + 1))
  done
  while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
  done
  exit $status
fi
run_one "$name"
