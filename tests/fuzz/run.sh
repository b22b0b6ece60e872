#!/usr/bin/env bash
# Builds the RIFF reader's fuzz target with clang (libFuzzer and AddressSanitizer) and runs it for
# a bounded time: ./run.sh [SECONDS] (default 600). Seeds are WAV files made here by sox and ffmpeg
# and by hand. Findings are written to this folder as crash-*, leak-* or timeout-* files.
set -euo pipefail
seconds=${1:-600}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build-fuzz

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESK_FUZZ=ON -DVESK_TESTS=OFF -DVESK_BENCH=OFF >/dev/null
cmake --build "$build" --target riff_reader_fuzz

seeds=$build/fuzz-seeds
corpus=$here/corpus
mkdir -p "$seeds" "$corpus"
sox -n -b 8 -c 1 -r 8000 "$seeds/u8.wav" synth 0.01 sine 440
sox -n -b 24 -c 2 -r 44100 "$seeds/s24.wav" synth 0.01 sine 440
ffmpeg -v error -y -f lavfi -i sine=d=0.01 -write_bext 1 -metadata coding_history=ab \
  -c:a pcm_s16le "$seeds/bext.wav"
ffmpeg -v error -y -f lavfi -i sine=d=0.01 -metadata title=x -c:a pcm_s16le "$seeds/list.wav"
printf 'RIFF\x2c\x00\x00\x00WAVEdata\x04\x00\x00\x00abcdfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00' \
  >"$seeds/data-first.wav"

cd "$here"
"$build/tests/fuzz/riff_reader_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=8192 -dict="$here/riff.dict" -print_final_stats=1 "$corpus" "$seeds"
