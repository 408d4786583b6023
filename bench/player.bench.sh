#!/usr/bin/env bash
# The audio file player against peers on the same private sound server, same files:
#   start latency (play to first sound at the sink) vs paplay of the same WAV,
#   CPU per minute of MP3 and AAC vs ffplay -nodisp -autoexit and paplay of the decoded WAV,
#   seek latency (setPlayTime while playing to the first sound of the new position).
# usage: player.bench.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/melotrax-bench.XXXXXX)
pulse="$work/pulse"
trap 'bash "$here/../tests/private-pulse.sh" stop "$pulse"; rm -rf "$work"' EXIT
bash "$here/../tests/private-pulse.sh" start "$pulse" >/dev/null
export PULSE_SERVER="unix:$pulse/native"

javac -d "$work/classes" -cp "$build/java/host.jar" "$here/player/PlayerBench.java" "$here/common/FirstSound.java"
run() { java -Djava.library.path="$build/lib" -cp "$build/java/host.jar:$work/classes" PlayerBench "$@" 2>/dev/null; }
ff() { ffmpeg -loglevel error -y "$@"; }

seconds=${BENCH_SECONDS:-20}
ff -f lavfi -i "sine=f=1000:d=2" -ac 2 "$work/tone.wav"
ff -f lavfi -i "anoisesrc=d=$seconds:c=pink:a=0.3" -ac 2 -ar 44100 "$work/music.wav"
ff -i "$work/music.wav" -b:a 192k "$work/music.mp3"
ff -i "$work/music.wav" -c:a aac -b:a 192k "$work/music.m4a"
ff -f lavfi -i "aevalsrc=if(gte(t\,7)\,0.3*sin(2*PI*1000*t)\,0):d=10:s=44100" "$work/seek.wav"

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

echo "start latency, ms from play to the first sound at the null sink (median of 5):"
: >"$work/start"
for _ in 1 2 3 4 5; do run start "$work/tone.wav" paplay "$work/tone.wav" >>"$work/start"; done
ours=$(cut -d' ' -f1 "$work/start" | median)
peer=$(cut -d' ' -f2 "$work/start" | median)
echo "  player $ours   paplay $peer   ratio player/paplay $(awk -v a="$ours" -v b="$peer" 'BEGIN {printf "%.2f", a/b}')"

echo "CPU seconds per minute of playback ($seconds s files, scaled):"
cpu_of() { /usr/bin/time -f %U+%S "$@" 2>&1 >/dev/null | tail -1 | bc; }
for f in music.mp3 music.m4a; do
    ours=$(run cpu "$work/$f")
    ff -i "$work/$f" "$work/decoded.wav"
    ffplay_cpu=$(cpu_of ffplay -nodisp -autoexit -loglevel quiet "$work/$f")
    paplay_cpu=$(cpu_of paplay "$work/decoded.wav")
    scale=$(awk -v s="$seconds" 'BEGIN {print 60 / s}')
    awk -v o="$ours" -v f="$ffplay_cpu" -v p="$paplay_cpu" -v k="$scale" -v n="$f" 'BEGIN {
        printf "  %-10s player %.2f   ffplay %.2f   paplay(wav) %.2f   ratio player/ffplay %.2f   player/paplay %.2f\n",
               n, o*k, f*k, p*k, o/f, o/p }'
done

echo "seek latency, ms from setPlayTime while playing to the new position's first sound (median of 5):"
for _ in 1 2 3 4 5; do run seek "$work/seek.wav"; done | median | sed 's/^/  /'
