#!/usr/bin/env bash
# Builds a libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer and runs it
# for a bounded time: ./run.sh [SECONDS] [TARGET] (default 600 s of riff_reader_fuzz; the other
# target is wav_conversion_fuzz). Seeds are WAV files made here by sox and ffmpeg and by hand, one
# per sample format and codec the library reads. Each target keeps its corpus in corpus/TARGET;
# findings are written to this folder as crash-*, leak-*, oom-* or timeout-* files.
set -euo pipefail
seconds=${1:-600}
target=${2:-riff_reader_fuzz}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$root/build-fuzz

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVESK_FUZZ=ON -DVESK_TESTS=OFF -DVESK_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "$target"

seeds=$build/fuzz-seeds
corpus=$here/corpus/$target
mkdir -p "$seeds" "$corpus"
tone() {  # tone NAME FFMPEG-OPTIONS...: 20 ms of a tone through ffmpeg
  local name=$1
  shift
  ffmpeg -v error -y -f lavfi -i sine=d=0.02 "$@" "$seeds/$name.wav"
}
sox -n -b 8 -c 1 -r 8000 "$seeds/u8.wav" synth 0.01 sine 440
sox -n -b 24 -c 2 -r 44100 "$seeds/s24.wav" synth 0.01 sine 440
sox -n -b 16 -c 10 -r 8000 "$seeds/ten-channels.wav" synth 0.01 sine 440
sox -n -e gsm-full-rate -c 1 -r 8000 "$seeds/gsm.wav" synth 0.1 sine 440
tone bext -write_bext 1 -metadata coding_history=ab -c:a pcm_s16le
tone list -metadata title=x -c:a pcm_s16le
tone junk -rf64 auto -c:a pcm_s16le
tone float -c:a pcm_f32le
tone six-channels -ac 6 -c:a pcm_s16le
tone alaw -ar 8000 -c:a pcm_alaw
tone mulaw -ar 8000 -ac 2 -c:a pcm_mulaw
tone ima -ar 8000 -c:a adpcm_ima_wav
tone msadpcm -ar 8000 -ac 2 -c:a adpcm_ms
tone mp3 -ar 16000 -c:a libmp3lame -b:a 32k
tone mp2 -ar 32000 -c:a mp2 -b:a 64k
printf 'RIFF\x2c\x00\x00\x00WAVEdata\x04\x00\x00\x00abcdfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00' \
  >"$seeds/data-first.wav"

cd "$here"
"$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -malloc_limit_mb=512 -max_len=8192 -dict="$here/riff.dict" -print_final_stats=1 \
  "$corpus" "$seeds"
