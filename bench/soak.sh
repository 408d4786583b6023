#!/usr/bin/env bash
# The soak: one JVM playing, decoding, importing and burning (image recorder) on four
# threads, on a private sound server; then threads, global references, fds and RSS must
# be back at their start. Not a benchmark of speed; `./dev soak [MINUTES]` (default 10).
# usage: soak.sh <build-dir> [minutes]
set -euo pipefail
build=$(cd "$1" && pwd)
minutes=${2:-10}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/melotrax-soak.XXXXXX)
pulse="$work/pulse"
trap 'bash "$here/../tests/private-pulse.sh" stop "$pulse"; rm -rf "$work"' EXIT
bash "$here/../tests/private-pulse.sh" start "$pulse" >/dev/null
export PULSE_SERVER="unix:$pulse/native"
export MELOTRAX_IMAGE_RECORDER="$work/image/disc.cue"
mkdir -p "$work/image"

ff() { ffmpeg -loglevel error -y "$@"; }
ff -f lavfi -i "sine=f=440:d=1.5" -ac 2 "$work/tone.wav"
ff -f lavfi -i "sine=f=660:d=5" -ac 2 -b:a 128k "$work/tone.mp3"
ff -f lavfi -i "sine=f=550:d=3" -ac 2 -c:a pcm_s16be "$work/track.aiff"

javac -d "$work/classes" -cp "$build/java/host.jar:$build/java/tests.jar" "$here/soak/Soak.java"
# The soak's log lines go to a file. The JVM's own heap and threads are fixed from the
# start (heap touched in full, no workers started on demand), so what grows is ours.
java -Xcheck:jni -Xms256m -Xmx256m -XX:+AlwaysPreTouch -XX:-UseDynamicNumberOfGCThreads \
    -XX:-UseDynamicNumberOfCompilerThreads -Djava.library.path="$build/lib:$build/testlib" \
    -cp "$build/java/host.jar:$build/java/tests.jar:$work/classes" nativetest.Soak \
    $((minutes * 60)) "$work" 2>"$work/stderr.log" || {
    status=$?
    grep -E 'WARNING in native method|FATAL' "$work/stderr.log" | head -n 5 || true
    exit $status
}
if grep -q -E 'WARNING in native method|WARNING: JNI local refs' "$work/stderr.log"; then
    echo "soak FAILED: the JVM reported JNI misuse"
    exit 1
fi
