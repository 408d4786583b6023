#!/usr/bin/env bash
# Long files through a host stream, 1 minute against 60 minutes of each format:
#   createPlayer time and bytes read from the host (goal: with an index, < 50 ms and
#   < 2 MB, the 60-minute figure within 1.5x of the 1-minute one),
#   seek latency from setPlayTime while playing to the new position's first sound at the
#   sink, at 1, 30 and 59 minutes (goal: < 60 ms each, 59 min within 1.5x of 1 min);
#   against the peer, a plain program on libavformat and libavcodec opening the same file
#   and seeking to each position to its first decoded frame (bench/longfile/SeekPeer.cpp).
# mp3-joined is six 10-minute 192 kbit/s 44.1 kHz files joined by ffmpeg's stream copy:
# its Info header is right, its frames' padding pattern starts again at each join.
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
tone() {  # the tone's expression, of the time from the given offset on
    local t="(t+$1)"
    echo "0.3*sin(2*PI*1000*$t)*(between($t\\,60\\,62)+between($t\\,1800\\,1802)+between($t\\,3540\\,3542))"
}
# A name with ".vbri." is made with an Xing header, then given a VBRI header instead.
make() {  # minutes name options...
    local minutes=$1 name=$2 out
    shift 2
    local tone
    tone=$(tone 0)
    out="$work/$name"
    if [[ $name == *.joined.* ]]; then
        join "$minutes" "$out" "$@"
        return
    fi
    [[ $name == *.vbri.* ]] && out="$work/xing-$name"
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "aevalsrc=$tone:d=$((minutes * 60)):s=22050" \
        -f lavfi -i "anoisesrc=d=$((minutes * 60)):r=22050:c=pink:a=0.002" \
        -filter_complex amix=inputs=2:normalize=0 "$@" "$out"
    if [[ $name == *.vbri.* ]]; then
        "$build/tests/vbri-fixture" "$out" "$work/$name"
        rm -f "$out"
    fi
}

join() {  # minutes out options...: 10-minute parts joined by stream copy
    local minutes=$1 out=$2 list="$work/parts.txt" k
    shift 2
    : >"$list"
    for ((k = 0; k * 10 < minutes; k++)); do
        local part="$work/part$k.mp3" length=$((minutes < 10 ? minutes * 60 : 600))
        ffmpeg -nostdin -loglevel error -y -f lavfi -i "aevalsrc=$(tone $((k * 600))):d=$length:s=44100" \
            -f lavfi -i "anoisesrc=d=$length:r=44100:c=pink:a=0.002" \
            -filter_complex amix=inputs=2:normalize=0 "$@" "$part"
        echo "file '$part'" >>"$list"
    done
    ffmpeg -nostdin -loglevel error -y -f concat -safe 0 -i "$list" -c copy "$out"
    rm -f "$work"/part*.mp3 "$list"
}

# Where the tone starts after each target (ms) in a decode of the whole file by ffmpeg:
# the MP3s' seek figures are counted from where the tone lies, which is later than its
# target where the container trims no encoder delay (VBRI, no header) and in a joined
# file, whose pieces each add their delay and padding.
onsets() {  # file targets...
    local file=$1 t
    shift
    for t in "$@"; do
        ffmpeg -nostdin -v error -i "$file" -af "atrim=start=$((t - 1)):end=$((t + 2))" -ac 1 -ar 44100 \
            -f s16le - | python3 -c '
import sys, struct
data = sys.stdin.buffer.read()
samples = struct.unpack("<%dh" % (len(data) // 2), data)
first = next((i for i, x in enumerate(samples) if abs(x) > 3000), None)
print("nan" if first is None else "%.1f" % (first / 44.1 - 1000))'
    done | tr "\n" " "
    echo
}

declare -A options=(
    [wav]="-c:a pcm_s16le" [flac]="-c:a flac" [mp3-xing]="-c:a libmp3lame -b:a 64k"
    [mp3-cbr]="-c:a libmp3lame -b:a 64k -write_xing 0 -f mp3" [m4a]="-c:a aac -b:a 64k"
    [adts]="-c:a aac -b:a 64k -f adts" [ogg]="-c:a libvorbis -q:a 2" [opus]="-c:a libopus -b:a 24k"
    [mp3-vbr]="-c:a libmp3lame -q:a 6" [mp3-vbri]="-c:a libmp3lame -q:a 6" [caf]="-c:a alac"
    [mp3-joined]="-c:a libmp3lame -b:a 192k -ac 2"
)
declare -A suffix=([wav]=wav [flac]=flac [mp3-xing]=mp3 [mp3-cbr]=mp3 [m4a]=m4a [adts]=aac [ogg]=ogg
                   [opus]=opus [mp3-vbr]=mp3 [mp3-vbri]=vbri.mp3 [caf]=caf [mp3-joined]=joined.mp3)
formats=${BENCH_FORMATS:-"wav flac mp3-xing mp3-vbr mp3-vbri mp3-cbr mp3-joined m4a caf adts ogg opus"}

printf "%-10s %22s %26s %30s | %s\n" "" "createPlayer ms 1/60 min" "bytes read 1/60 min" \
    "seek ms at 1 / 30 / 59 min" "peer: open ms 1/60 min, seek ms at 1 / 30 / 59 min"
for f in $formats; do
    # shellcheck disable=SC2086
    make 1 "short.${suffix[$f]}" ${options[$f]}
    # shellcheck disable=SC2086
    make 60 "long.${suffix[$f]}" ${options[$f]}
    read -r open1 bytes1 < <(run "$work/short.${suffix[$f]}" || echo "nan nan")
    read -r open60 bytes60 s1 s30 s59 < <(run "$work/long.${suffix[$f]}" 60 1800 3540 || echo "nan nan nan nan nan")
    if [[ $f == mp3-* ]]; then
        read -r d1 d30 d59 < <(onsets "$work/long.${suffix[$f]}" 60 1800 3540)
        echo "($f: the tones lie $d1 / $d30 / $d59 ms after their targets; taken off)"
        s1=$(awk -v s="$s1" -v d="$d1" 'BEGIN { print s - d }')
        s30=$(awk -v s="$s30" -v d="$d30" 'BEGIN { print s - d }')
        s59=$(awk -v s="$s59" -v d="$d59" 'BEGIN { print s - d }')
    fi
    read -r popen1 < <("$build/bench/longfile_seek_peer" "$work/short.${suffix[$f]}" || echo nan)
    read -r popen60 p1 p30 p59 < <("$build/bench/longfile_seek_peer" "$work/long.${suffix[$f]}" 60 1800 3540 || echo "nan nan nan nan")
    awk -v f="$f" -v o1="$open1" -v o60="$open60" -v b1="$bytes1" -v b60="$bytes60" \
        -v s1="$s1" -v s30="$s30" -v s59="$s59" -v po1="$popen1" -v po60="$popen60" \
        -v p1="$p1" -v p30="$p30" -v p59="$p59" 'BEGIN {
        printf "%-10s %7.1f %7.1f (x%5.2f) %10.0f %12.0f (x%6.1f) %7.1f %7.1f %7.1f (59/1 x%4.2f) | %6.1f %6.1f (x%5.2f) %6.1f %6.1f %6.1f\n",
               f, o1, o60, o60 / o1, b1, b60, b60 / b1, s1, s30, s59, s59 / s1, po1, po60, po60 / po1, p1, p30, p59 }'
    rm -f "$work/short.${suffix[$f]}" "$work/long.${suffix[$f]}"
done
