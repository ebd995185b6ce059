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
  # A failed test run leaves no sanitizer build behind (its own process group).
  [[ -z ${asan_build:-} ]] || kill -- "-$asan_build" 2>/dev/null || true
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
bash scripts/build.sh -DTROV_LIBS_ONLY=OFF -DTROV_SANITIZE=OFF
phase tests
# The sanitizer build runs beside the tests at the lowest priority: it takes only the cores the
# tests leave idle while they wait on windows and child programs.
asan_log=$(mktemp "${TMPDIR:-/tmp}/trov-asan-build.XXXXXX")
TROV_BUILD_DIR=build-asan setsid nice -n 19 bash scripts/build.sh -DTROV_SANITIZE=ON -DTROV_LIBS_ONLY=ON -DTROV_BENCH=OFF \
  >"$asan_log" 2>&1 &
asan_build=$!
# Under a virtual X server, so the OpenGL tests (label gl) draw with Mesa; the other window
# tests choose the offscreen platform themselves.
display=()
command -v xvfb-run >/dev/null && display=(xvfb-run -a -s "-screen 0 1280x1024x24")
"${display[@]}" ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600

phase "sanitizer build, rest"
asan_rc=0
wait "$asan_build" || asan_rc=$?
asan_build=
cat "$asan_log"
rm -f "$asan_log"
[[ $asan_rc -eq 0 ]] || exit "$asan_rc"
phase "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600 -L lib
phase ""
