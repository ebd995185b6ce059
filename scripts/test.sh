#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the whole suite, then the libraries' tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer. Ends with the time of each phase.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

phases=()
started=$SECONDS
phase_start=$SECONDS
current=setup
# phase NEXT: ends the current phase and starts the one named NEXT
phase() {
  phases+=("$current $((SECONDS - phase_start))")
  phase_start=$SECONDS
  current=$1
}
report() {
  local rc=$? entry name secs
  [[ -z $current ]] || phases+=("$current (unfinished) $((SECONDS - phase_start))")
  phases+=("total $((SECONDS - started))")
  echo
  echo "== times (${jobs} cores)"
  for entry in "${phases[@]}"; do
    name=${entry% *}
    secs=${entry##* }
    printf '   %-22s %3dm %02ds\n' "$name" $((secs / 60)) $((secs % 60))
  done
  [[ -z $current ]] || echo "   stopped early, exit $rc"
}
trap report EXIT

bash scripts/setup.sh
phase build
# A new build folder leaves out the benchmarks (no test runs them) and compiles the tests' own
# sources at -O0, about a tenth faster than at -O1; the libraries keep -O2. A folder already
# configured (a developer's build/) keeps its options.
fresh=()
[[ -f build/CMakeCache.txt ]] || fresh=(-DTROV_BENCH=OFF -DTROV_TEST_OPTIMIZATION=-O0)
bash scripts/build.sh -DTROV_LIBS_ONLY=OFF -DTROV_SANITIZE=OFF "${fresh[@]}"
phase tests
# Under a virtual X server, so the OpenGL tests (label gl) draw with Mesa; the other window
# tests choose the offscreen platform themselves.
display=()
command -v xvfb-run >/dev/null && display=(xvfb-run -a -s "-screen 0 1280x1024x24")
"${display[@]}" ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600

phase "sanitizer build"
# The tests' own sources at -O0: instrumented at -O1 they took about half this build's time, at
# -O0 half as long. The libraries they check keep -O1.
TROV_BUILD_DIR=build-asan bash scripts/build.sh -DTROV_SANITIZE=ON -DTROV_LIBS_ONLY=ON -DTROV_BENCH=OFF \
  -DTROV_TEST_OPTIMIZATION=-O0
phase "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600 -L lib
phase ""
