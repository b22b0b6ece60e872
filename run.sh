#!/usr/bin/env bash
# Builds the suite and starts Veskrecorder, which starts veskSRec and Veskcodecs beside it.
# On a fresh Debian 12 machine (as root) it first installs the packages it needs. Without a
# display it runs the programs on a virtual one (Xvfb); without a reachable sound server it
# starts a private PulseAudio server. Runs until interrupted (Ctrl+C) or until the recorder's
# window is closed, then stops what it started; an interrupted recording is completed.
set -uo pipefail
cd "$(dirname "$0")"

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins fonts-dejavu-core
  libavcodec-dev libavutil-dev libswresample-dev
  libpulse-dev pulseaudio pulseaudio-utils
  xvfb
)
source tools/packages.sh
vesk_install_packages "${packages[@]}" || exit 1

cmake --preset run >/dev/null && cmake --build --preset run \
  || { echo "The build failed." >&2; exit 1; }

xvfb_pid=
stop_display() {
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  fi
}

source tests/support/sound-server.sh
vesk_start_sound_server || exit 1
trap 'stop_display; vesk_stop_sound_server' EXIT

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  # Xvfb picks a free display number and writes it to the descriptor it is given.
  exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r -u "$display_fd" _ xvfb_pid
  read -r -t 10 -u "$display_fd" display || { echo "Xvfb did not start." >&2; exit 1; }
  export DISPLAY=":$display"
  echo "No display: the programs run on the virtual display $DISPLAY."
fi

# Its monitoring file goes into the current directory: the build tree's, not the sources'.
(cd build-run && exec bin/Veskrecorder) &
recorder=$!
# Ctrl+C reaches the recorder too; it closes its window, completing a running recording.
trap 'kill -TERM "$recorder" 2>/dev/null' INT TERM
while kill -0 "$recorder" 2>/dev/null; do
  wait "$recorder"
done
