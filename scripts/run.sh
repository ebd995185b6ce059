#!/usr/bin/env bash
# Sets everything up, builds, and runs the program's main job.
# Until the main program exists this builds everything and reads every real instrument
# file we have into a pattern, printing what was read.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DTROV_LIBS_ONLY=OFF -DTROV_SANITIZE=OFF
./build/pattern/talvex_demo
