#!/usr/bin/env bash
# Photographs the programs' windows into docs/screenshots/ (PNG), off screen, from a build tree
# that already holds them (default build/; another as the first argument). Builds nothing.
#
#   tools/screenshots.sh [BUILD_DIR]
#
# The programs run with QT_QPA_PLATFORM=offscreen against the tests' sound server (a private one
# when none is reachable, stopped again afterwards), and grab their own window when
# VESK_SCREENSHOT names a file (platform/widgets/Screenshot.h).
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs/screenshots

source tests/support/sound-server.sh
vesk_start_sound_server >/dev/null || exit 1
setup_pid=
cleanup() {
  [[ -n $setup_pid ]] && kill -- "-$setup_pid" 2>/dev/null
  vesk_stop_sound_server
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen
mkdir -p "$out"

failed=0

# shoot PICTURE PROGRAM [PAGE] [SETUP]
#   PICTURE  the file's name in docs/screenshots/, without .png
#   PROGRAM  the executable, relative to the build tree
#   PAGE     the caption of the page to photograph (empty for a window of one page)
#   SETUP    a shell command that runs in the background while the program is photographed
#            (a tone played into the sound server, say), in a process group of its own that is
#            stopped by its id afterwards
shoot() {
  local picture=$1 program=$build/$2 page=${3:-} setup=${4:-}
  if [[ ! -x $program ]]; then
    echo "$program is missing: build first (cmake --workflow --preset default)." >&2
    failed=1
    return
  fi
  if [[ -n $setup ]]; then
    setsid bash -c "$setup" &
    setup_pid=$!
  fi
  if VESK_SCREENSHOT="$out/$picture.png" VESK_SCREENSHOT_PAGE="$page" \
    timeout 60 "$program" </dev/null; then
    echo "$out/$picture.png"
  else
    echo "Could not photograph $picture." >&2
    failed=1
  fi
  if [[ -n $setup_pid ]]; then
    kill -- "-$setup_pid" 2>/dev/null
    wait "$setup_pid" 2>/dev/null
    setup_pid=
  fi
}

# One line per picture.
shoot veskcodecs-sound-card bin/Veskcodecs "sound card"
shoot veskcodecs-codecs bin/Veskcodecs Codecs
shoot veskcodecs-help bin/Veskcodecs help
# The analyser shows a tone played into the server's default output (its monitor is the default
# input): 440 Hz on the left, 2 kHz on the right. The test server's monitor takes about two
# seconds to deliver its first audio.
VESK_SCREENSHOT_DELAY=4000 shoot vesksrec bin/veskSRec "" \
  "sox -n -r 48000 -c 2 -b 16 -t raw - synth 30 sine 440 sine 2000 vol 0.5 \
   | pacat --format=s16le --rate=48000 --channels=2"
# The recorder in its three modes, with a tone in the server: monitoring and recording show it
# arriving; "playing" records six seconds of it and plays them back.
tone="sox -n -r 48000 -c 2 -b 16 -t raw - synth 30 sine 330 sine 660 vol 0.6 \
  | pacat --format=s16le --rate=48000 --channels=2"
VESK_SCREENSHOT_DELAY=4000 shoot veskrecorder-monitoring bin/Veskrecorder monitoring "$tone"
VESK_SCREENSHOT_DELAY=6000 shoot veskrecorder-recording bin/Veskrecorder recording "$tone"
VESK_SCREENSHOT_DELAY=7000 shoot veskrecorder-playing bin/Veskrecorder playing "$tone"
# The recorder's overlays: the scope with the tone, and the waterfall with a tone that sweeps up
# to 12 kHz every four seconds (the waterfall shows 0 to 24 kHz).
VESK_SCREENSHOT_DELAY=4000 shoot veskrecorder-scope bin/Veskrecorder scope "$tone"
VESK_SCREENSHOT_DELAY=12000 shoot veskrecorder-waterfall bin/Veskrecorder spectrum \
  "sox -n -r 48000 -c 2 -b 16 -t raw - synth 4 sine 200-12000 sine 200-12000 vol 0.5 repeat 8 \
   | pacat --format=s16le --rate=48000 --channels=2"

# The level meters while monitoring: at silence (nothing plays; the monitor's first audio takes
# about two seconds), and at full scale (a full-scale tone on both channels fills the bars and
# their overload bars).
VESK_SCREENSHOT_DELAY=4000 shoot veskrecorder-meters-silence bin/Veskrecorder monitoring
VESK_SCREENSHOT_DELAY=4000 shoot veskrecorder-meters-full-scale bin/Veskrecorder monitoring \
  "sox -n -r 48000 -c 2 -b 16 -t raw - synth 30 sine 1000 vol 1.0 \
   | pacat --format=s16le --rate=48000 --channels=2"

exit $failed
