#!/usr/bin/env bash
# The soak run, outside the default test run: the loopback test with the recorder's settings
# (16 buffers of 1/6 s, 48 kHz stereo 16-bit) for SECONDS (default 60) instead of 10. A known
# signal played through TdeAudioOut must come back through TdeAudioIn with zero overruns, as long
# as it was played and sample for sample. Uses the running sound server, or the private test
# server when none is reachable.
#   tests/soak/run.sh [SECONDS]      (build first: cmake --workflow --preset default)
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
test=build/tests/deaudio/deaudio_sound_tests
[[ -x $test ]] || { echo "build $test first" >&2; exit 1; }
export VESK_LOOPBACK_SECONDS=$seconds
exec tests/support/sound-server.sh "$test" \
  --gtest_filter=AudioSound.LoopbackWithTheRecordersSettingsLosesNothing
