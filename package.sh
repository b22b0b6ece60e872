#!/usr/bin/env bash
# Builds the suite's Debian package, build-package/vesk_<version>_<architecture>.deb, which
# `apt-get install ./build-package/vesk_*.deb` installs (README, Install). On a fresh Debian 12
# machine (as root) it first installs the packages it needs to build it.
set -uo pipefail
cd "$(dirname "$0")"

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev
  libavcodec-dev libavutil-dev libswresample-dev
  libpulse-dev
  dpkg-dev file
)
source tools/packages.sh
vesk_install_packages "${packages[@]}" || exit 1

mkdir -p build-package
log=build-package/package.log
cmake --workflow --preset package >"$log" 2>&1 \
  || { tail -n 30 "$log" >&2; echo "The package could not be built ($log)." >&2; exit 1; }
ls build-package/vesk_*.deb
