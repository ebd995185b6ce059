#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and checks with.
# Idempotent: packages already present are left alone; nothing else is downloaded.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev libqt6opengl6-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  libeigen3-dev libzip-dev zip unzip
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool libxcb1-dev locales poppler-utils unrtf
  python3-numpy python3-scipy python3-sklearn python3-pywt python3-xraylib python3-gemmi python3-networkx
  python3-fastcluster python3-pandas r-base-core r-cran-cluster libxy-bin imagemagick
  # The benchmarks' peers (numpy, R) on OpenBLAS, one thread, as their users run them.
  libopenblas0-serial
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, so that the tests of number formats under "," really run.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
