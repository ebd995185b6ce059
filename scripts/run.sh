#!/usr/bin/env bash
# Sets everything up, builds, and runs the program's main job.
# The main job is trov_classify: it runs every real instrument file we have through the main
# program's run driver as one powder data set, unattended from a control file (loading and
# processing, match-all, the pattern cluster program), and prints the output folder, the run
# log and the clusters found. Arguments go to it (a data folder, --output FOLDER).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh -DTROV_LIBS_ONLY=OFF -DTROV_SANITIZE=OFF
./build/app/trov_classify "$@"
