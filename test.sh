#!/usr/bin/env bash
# Builds the suite and runs every test through CTest: first under AddressSanitizer and
# UndefinedBehaviorSanitizer, then as released. On a fresh Debian 12 machine (as root) it first
# installs the packages it needs. Ends with CTest's summary line; exits non-zero if any run failed.
set -uo pipefail
cd "$(dirname "$0")"

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev
  libavcodec-dev libavutil-dev libswresample-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsndfile1-dev libfftw3-dev
  sox ffmpeg
  libpulse-dev pulseaudio pulseaudio-utils
  # The installation's validators, and what the Debian package is built with.
  desktop-file-utils appstream dpkg-dev file
)
source tools/packages.sh
vesk_install_packages "${packages[@]}" || exit 1

# The sound-device tests (label "sound") need a sound server: a private one when none is
# reachable, stopped again on the way out whatever the tests did.
source tests/support/sound-server.sh
vesk_start_sound_server || exit 1
trap vesk_stop_sound_server EXIT

status=0
cmake --workflow --preset asan || status=1
cmake --workflow --preset default || status=1
exit $status
