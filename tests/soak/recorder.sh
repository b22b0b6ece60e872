#!/usr/bin/env bash
# The recorder's soak run, outside the default test run: the window records a known signal played
# into the sound server for SECONDS (default 600; the default run does 15). The recording must
# hold the played signal sample for sample (no gap, no repeat), be as long as the time recorded
# within one buffer, and the process's memory must stay flat. Uses the running sound server, or
# the private test server when none is reachable.
#   tests/soak/recorder.sh [SECONDS]      (build first: cmake --workflow --preset default)
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
test=build/tests/recorder/recorder_sound_tests
[[ -x $test ]] || { echo "build $test first" >&2; exit 1; }
export VESK_RECORDER_SECONDS=$seconds QT_QPA_PLATFORM=offscreen
export VESK_TEST_TMP=${VESK_TEST_TMP:-$PWD/build/test-tmp}
exec tests/support/sound-server.sh "$test" \
  --gtest_filter=RecorderSound.RecordsAPlayedSignalWithoutGapsAndWithFlatMemory
