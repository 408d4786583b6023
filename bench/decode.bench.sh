#!/usr/bin/env bash
# The JNI decoder against the ffmpeg command on the same 10-minute MP3 and AAC (M4A)
# files: decode.bench.sh <build-dir>. Ours is timed inside the JVM, from doAlloc to the
# final -1, after one warm-up decode; ffmpeg as a whole process writing s16le to
# /dev/null. Prints each ratio (ours / ffmpeg) and our speed in times real time.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=600
signal="aevalsrc=0.5*sin(440*2*PI*t)+0.1*random(0)|0.4*sin(660*2*PI*t)+0.1*random(1):d=$seconds:s=44100"
ffmpeg -nostdin -v error -f lavfi -i "$signal" -c:a libmp3lame -b:a 192k "$work/long.mp3"
ffmpeg -nostdin -v error -f lavfi -i "$signal" -c:a aac -b:a 192k "$work/long.m4a"

ours=$(java -Djava.library.path="$build/lib" -cp "$build/java/host.jar" \
    "$here/DecodeBench.java" "$work/long.mp3" "$work/long.m4a" 2>/dev/null)

for file in long.mp3 long.m4a; do
    # Best of three for the peer, so a slow start does not flatter us.
    best=
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        ffmpeg -nostdin -v error -i "$work/$file" -f s16le - >/dev/null
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    read -r _ mine bytes < <(grep "/$file " <<<"$ours")
    ratio=$(echo "$mine / $best" | bc -l)
    realtime=$(echo "$seconds / $mine" | bc -l)
    printf '%-9s ours %.3f s  ffmpeg %.3f s  ratio %.2f  ours %.0fx real time  (%d PCM bytes)\n' \
        "$file" "$mine" "$best" "$ratio" "$realtime" "$bytes"
done
