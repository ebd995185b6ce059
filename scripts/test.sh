#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the whole suite, then the libraries'
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

bash scripts/build.sh -DTROV_LIBS_ONLY=OFF -DTROV_SANITIZE=OFF
# Under a virtual X server, so the OpenGL tests (label gl) draw with Mesa; the other window
# tests choose the offscreen platform themselves.
display=()
command -v xvfb-run >/dev/null && display=(xvfb-run -a -s "-screen 0 1280x1024x24")
"${display[@]}" ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600

TROV_BUILD_DIR=build-asan bash scripts/build.sh -DTROV_SANITIZE=ON -DTROV_LIBS_ONLY=ON -DTROV_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 600 -L lib
