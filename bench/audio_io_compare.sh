#!/usr/bin/env bash
# Whole-process CPU time (user + sys) and peak memory of recording and playing through the device
# components, side by side with the sound server's own tools:
#   capture: audio_io_bench capture 60   vs  parec (48 kHz stereo 16-bit, the same default source)
#   play:    audio_io_bench play F.wav   vs  paplay F.wav (a 60-second 48 kHz stereo file)
# Runs the pairs in turn RUNS times (default 3) and prints the medians and the ratio ours / peer's.
# Uses the running sound server, or the private test server when none is reachable.
#   bench/audio_io_compare.sh [RUNS] [SECONDS]     (build first: cmake --workflow --preset default)
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
seconds=${2:-60}
bench=build/bench/audio_io_bench
[[ -x $bench ]] || { echo "build $bench first" >&2; exit 1; }

source tests/support/sound-server.sh
vesk_start_sound_server || exit 1
work=$(mktemp -d)
trap 'vesk_stop_sound_server; rm -rf "$work"' EXIT
sox -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth "$seconds" sine 997 vol 0.5

# Prints "cpu-seconds peak-kib" of one whole-process run. The CPU time comes from the shell's
# `times` (to the millisecond): /usr/bin/time's 10 ms steps read the peers' few milliseconds as 0.
measure() {
  local children
  children=$( (/usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>"$work/stderr"; times) | tail -1)
  awk -v times="$children" -v peak="$(tail -1 "$work/time")" 'BEGIN {
    split(times, t, " "); cpu = 0
    for (i = 1; i <= 2; i++) { split(t[i], part, "m"); sub("s", "", part[2]); cpu += part[1] * 60 + part[2] }
    printf "%.3f %d\n", cpu, peak
  }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

compare() {
  local name=$1 ours=$2 peer=$3
  : >"$work/ours" && : >"$work/peer"
  for ((i = 1; i <= runs; i++)); do
    measure $ours >>"$work/ours"
    measure $peer >>"$work/peer"
  done
  local ourCpu peerCpu ourMem peerMem
  ourCpu=$(cut -d' ' -f1 "$work/ours" | median)
  peerCpu=$(cut -d' ' -f1 "$work/peer" | median)
  ourMem=$(cut -d' ' -f2 "$work/ours" | median)
  peerMem=$(cut -d' ' -f2 "$work/peer" | median)
  printf '%-8s ours %6.3f s cpu %7d KiB | peer %6.3f s cpu %7d KiB | cpu ratio %s\n' \
    "$name" "$ourCpu" "$ourMem" "$peerCpu" "$peerMem" \
    "$(awk -v a="$ourCpu" -v b="$peerCpu" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')"
}

compare capture "$bench capture $seconds" \
  "timeout -s INT $seconds parec --rate=48000 --channels=2 --format=s16le --raw"
compare play "$bench play $work/tone.wav" "paplay $work/tone.wav"
