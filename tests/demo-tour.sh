#!/usr/bin/env bash
# ./dev run's tour, on a private X server and without a sound server: it exits 0 and every step shows
# its result. usage: demo-tour.sh <source-dir> <build-dir> <output-dir>
set -uo pipefail
source=$1 build=$2 out=$3
log=$(bash "$source/host/tour.sh" "$build" "$out" </dev/null 2>&1)
status=$?
echo "$log"
[ $status -eq 0 ] || { echo "FAILED: the tour exited with $status"; exit 1; }
expect() {
    grep -q -E -- "$1" <<<"$log" || { echo "FAILED: no line matching: $1"; exit 1; }
}
expect "sample.mp3: 44100 Hz, 2 channel\(s\), 16-bit PCM, 88200 frames"
expect "started a private PulseAudio server"
expect "00:02.0 / 00:02.0 +end of media"
expect "recorded at the null sink: 2 s, mean_volume: -[0-9.]+ dB"
expect "track 1/1 \[#+\] 100%"
expect "^import finished"
expect "^Done\.$"
expect "aac/sample.aac +[0-9]+ bytes  aac "
expect "disc.bin +352800 bytes  raw CD audio, 150 blocks"
expect "end of audio"
expect "Screenshot of the view saved to .*video\.png"
expect "^allow +http://127\.0\.0\.1:[0-9]+/index\.html"
expect "^message 0 http://127\.0\.0\.1:[0-9]+/index\.html"
expect "video\.png +[0-9]+ bytes  screenshot, [0-9]+x[0-9]+"
expect "page\.png +[0-9]+ bytes  screenshot, [0-9]+x[0-9]+"
expect "libPagelet.so +loaded from"
# The test runs every JVM of the tour with -Xcheck:jni (JAVA_TOOL_OPTIONS).
if grep -q -E 'WARNING in native method|FATAL ERROR in native method' <<<"$log$(cat "$out"/*.log)"; then
    echo "FAILED: the JVM reported JNI misuse"
    exit 1
fi
ls "$build" | grep -q '^pulse\.' && { echo "FAILED: the private sound server's folder was left"; exit 1; }
echo "tour passed"
