#!/usr/bin/env bash
# Long files through a host stream, 1 minute against 60 minutes of each format:
#   createPlayer time and bytes read from the host (goal: with an index, < 50 ms and
#   < 2 MB, the 60-minute figure within 1.5x of the 1-minute one),
#   seek latency from setPlayTime while playing to the new position's first sound at the
#   sink, at 1, 30 and 59 minutes (goal: < 60 ms each, 59 min within 1.5x of 1 min).
# usage: longfile.bench.sh <build-dir>      (BENCH_FORMATS="wav flac ..." for fewer)
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/melotrax-longbench.XXXXXX)
pulse="$work/pulse"
trap 'bash "$here/../tests/private-pulse.sh" stop "$pulse"; rm -rf "$work"' EXIT
bash "$here/../tests/private-pulse.sh" start "$pulse" >/dev/null
export PULSE_SERVER="unix:$pulse/native"

# Against the host classes as javac left them (one close a()V is still obf$a there).
javac -d "$work/classes" -cp "$build/java/host_jar-raw" "$here/longfile/LongFileBench.java" "$here/common/FirstSound.java"
run() { java -Djava.library.path="$build/lib" -cp "$build/java/host.jar:$work/classes" LongFileBench "$@" 2>/dev/null; }

# Quiet noise, with a 1 kHz tone for 2 s from each seek target; 22,050 Hz mono.
# A name with ".vbri." is made with an Xing header, then given a VBRI header instead.
make() {  # minutes name options...
    local minutes=$1 name=$2 out
    shift 2
    local tone="0.3*sin(2*PI*1000*t)*(between(t\\,60\\,62)+between(t\\,1800\\,1802)+between(t\\,3540\\,3542))"
    out="$work/$name"
    [[ $name == *.vbri.* ]] && out="$work/xing-$name"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "aevalsrc=$tone:d=$((minutes * 60)):s=22050" \
        -f lavfi -i "anoisesrc=d=$((minutes * 60)):r=22050:c=pink:a=0.002" \
        -filter_complex amix=inputs=2:normalize=0 "$@" "$out"
    if [[ $name == *.vbri.* ]]; then
        "$build/tests/vbri-fixture" "$out" "$work/$name"
        rm -f "$out"
    fi
}

declare -A options=(
    [wav]="-c:a pcm_s16le" [flac]="-c:a flac" [mp3-xing]="-c:a libmp3lame -b:a 64k"
    [mp3-cbr]="-c:a libmp3lame -b:a 64k -write_xing 0 -f mp3" [m4a]="-c:a aac -b:a 64k"
    [adts]="-c:a aac -b:a 64k -f adts" [ogg]="-c:a libvorbis -q:a 2" [opus]="-c:a libopus -b:a 24k"
    [mp3-vbr]="-c:a libmp3lame -q:a 6" [mp3-vbri]="-c:a libmp3lame -q:a 6" [caf]="-c:a alac"
)
declare -A suffix=([wav]=wav [flac]=flac [mp3-xing]=mp3 [mp3-cbr]=mp3 [m4a]=m4a [adts]=aac [ogg]=ogg
                   [opus]=opus [mp3-vbr]=mp3 [mp3-vbri]=vbri.mp3 [caf]=caf)
formats=${BENCH_FORMATS:-"wav flac mp3-xing mp3-vbr mp3-vbri mp3-cbr m4a caf adts ogg opus"}

printf "%-9s %22s %26s %30s\n" "" "createPlayer ms 1/60 min" "bytes read 1/60 min" "seek ms at 1 / 30 / 59 min"
for f in $formats; do
    # shellcheck disable=SC2086
    make 1 "short.${suffix[$f]}" ${options[$f]}
    # shellcheck disable=SC2086
    make 60 "long.${suffix[$f]}" ${options[$f]}
    read -r open1 bytes1 < <(run "$work/short.${suffix[$f]}" || echo "nan nan")
    read -r open60 bytes60 s1 s30 s59 < <(run "$work/long.${suffix[$f]}" 60 1800 3540 || echo "nan nan nan nan nan")
    awk -v f="$f" -v o1="$open1" -v o60="$open60" -v b1="$bytes1" -v b60="$bytes60" \
        -v s1="$s1" -v s30="$s30" -v s59="$s59" 'BEGIN {
        printf "%-9s %7.1f %7.1f (x%5.2f) %10.0f %12.0f (x%6.1f) %7.1f %7.1f %7.1f (59/1 x%4.2f)\n",
               f, o1, o60, o60 / o1, b1, b60, b60 / b1, s1, s30, s59, s59 / s1 }'
    rm -f "$work/short.${suffix[$f]}" "$work/long.${suffix[$f]}"
done
