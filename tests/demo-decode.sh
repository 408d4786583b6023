#!/usr/bin/env bash
# The decode demo end to end: demo-decode.sh <java> <host-jar> <lib-dir>
# An MP3 through the JNI decoder into a WAV, checked with ffprobe and against ffmpeg.
set -euo pipefail
java=$1 jar=$2 lib=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -nostdin -v error -f lavfi -i "sine=f=440:d=2" -ac 2 -c:a libmp3lame "$work/in.mp3"
out=$("$java" -Xcheck:jni -Djava.library.path="$lib" -cp "$jar" com.vmq.melotrax.pc.demo.DemoHost \
    decode "$work/in.mp3" "$work/out.wav" 2>"$work/err")
echo "$out"
expected_frames=$(( $(ffmpeg -nostdin -v error -i "$work/in.mp3" -f s16le - | wc -c) / 4 ))
grep -q "44100 Hz, 2 channel(s), 16-bit PCM, $expected_frames frames" <<<"$out"
probed=$(ffprobe -v error -show_entries stream=codec_name,sample_rate,channels,duration_ts -of csv=p=0 "$work/out.wav")
[ "$probed" = "pcm_s16le,44100,2,$expected_frames" ] || { echo "ffprobe: $probed"; exit 1; }
cmp <(ffmpeg -nostdin -v error -i "$work/in.mp3" -f s16le -) <(tail -c +45 "$work/out.wav")
! grep -q "WARNING in native method" "$work/err"
