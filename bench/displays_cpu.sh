#!/usr/bin/env bash
# Whole-program CPU of the two live displays while they monitor 48 kHz stereo (a tone played into
# the sound server's default output, whose monitor is the default input), on a virtual X display:
#   Veskrecorder as it starts (level monitoring, its oscilloscope and meters),
#   Veskrecorder with the waterfall overlay shown (and its capture),
#   veskSRec beside them (its capture, analysis and band charts).
# Each program runs RUNS times (default 3); the CPU time (user + sys, all threads) is read from
# /proc over SECONDS seconds (default 30) after a warm-up of 3 s, and printed as the median share
# of one core, with the median peak resident memory and the ratios to veskSRec.
# Uses the running sound server, or the private test server when none is reachable.
#   bench/displays_cpu.sh [RUNS] [SECONDS]     (build first: cmake --workflow --preset default)
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
seconds=${2:-30}
warmup=3
bin=build/bin
command -v Xvfb >/dev/null || { echo "Xvfb is missing: apt-get install xvfb" >&2; exit 1; }
for program in Veskrecorder veskSRec; do
  [[ -x $bin/$program ]] || { echo "build $bin/$program first" >&2; exit 1; }
done

source tests/support/sound-server.sh
vesk_start_sound_server >/dev/null || exit 1
work=$(mktemp -d)
xvfb_pid=
tone_pid=
cleanup() {
  [[ -n $tone_pid ]] && kill -- "-$tone_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  vesk_stop_sound_server
  rm -rf "$work"
}
trap cleanup EXIT

# A virtual display of our own.
display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do ((display++)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done

# The tone, in a process group of its own for the whole run.
setsid bash -c "sox -n -r 48000 -c 2 -b 16 -t raw - synth 3600 sine 997 sine 1500 vol 0.5 \
  | pacat --format=s16le --rate=48000 --channels=2" &
tone_pid=$!
sleep 2

ticks_per_second=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks (fields 14 and 15 of /proc/PID/stat).
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

# Prints "cpu-percent-of-one-core peak-kib" of one run of PROGRAM showing PAGE. The programs'
# screenshot mode runs them alone, in a folder of their own and without companions, and ends them
# after the given delay.
measure() {
  local program=$1 page=$2
  VESK_SCREENSHOT="$work/shot.png" VESK_SCREENSHOT_PAGE="$page" \
    VESK_SCREENSHOT_DELAY=$(((warmup + seconds + 2) * 1000)) \
    "$bin/$program" </dev/null >/dev/null 2>"$work/stderr" &
  local pid=$!
  sleep "$warmup"
  local start end peak
  start=$(ticks "$pid")
  sleep "$seconds"
  end=$(ticks "$pid")
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  wait "$pid"
  awk -v t=$((end - start)) -v hz="$ticks_per_second" -v s="$seconds" -v m="$peak" \
    'BEGIN { printf "%.2f %d\n", 100 * t / hz / s, m }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A cpu memory
for name in recorder waterfall spectrum; do : >"$work/$name"; done
for ((i = 1; i <= runs; i++)); do
  measure Veskrecorder monitoring >>"$work/recorder"
  measure Veskrecorder spectrum >>"$work/waterfall"
  measure veskSRec "" >>"$work/spectrum"
done
for name in recorder waterfall spectrum; do
  cpu[$name]=$(cut -d' ' -f1 "$work/$name" | median)
  memory[$name]=$(cut -d' ' -f2 "$work/$name" | median)
done

echo "CPU over ${seconds} s, median of $runs runs, % of one core (peak memory):"
printf '  %-36s %6.2f %%  (%d KiB)  target <= 5 %%\n' "Veskrecorder, default displays" \
  "${cpu[recorder]}" "${memory[recorder]}"
printf '  %-36s %6.2f %%  (%d KiB)  target <= 10 %%\n' "Veskrecorder, waterfall shown" \
  "${cpu[waterfall]}" "${memory[waterfall]}"
printf '  %-36s %6.2f %%  (%d KiB)\n' "veskSRec" "${cpu[spectrum]}" "${memory[spectrum]}"
awk -v r="${cpu[recorder]}" -v w="${cpu[waterfall]}" -v s="${cpu[spectrum]}" 'BEGIN {
  if (s > 0) printf "  ratios to veskSRec: default %.2f, waterfall %.2f\n", r / s, w / s }'
