#!/usr/bin/env bash
# Sets everything up, builds, and runs the program's main job.
# Until the run driver exists this runs trov_classify: it reads every real instrument file we
# have into a new pattern database, processes and compares the patterns, and clusters them
# with the pattern cluster program, printing what it read and found. Arguments go to it
# (a data folder, --output FOLDER).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DTROV_LIBS_ONLY=OFF -DTROV_SANITIZE=OFF
./build/app/tools/trov_classify "$@"
