#!/usr/bin/env bash
# Producer throughput through JNI into the image recorder, speed unset: burn.bench.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
javac -encoding UTF-8 -d "$work/classes" -cp "$build/java/host.jar" "$here/java/BurnBench.java"
# The libraries' log lines go to a file; only the figures are printed.
MELOTRAX_IMAGE_RECORDER="$work/bench.cue" java -Djava.library.path="$build/lib" \
    -cp "$build/java/host.jar:$work/classes" BurnBench "$work" 2>"$work/log" || {
    tail -n 20 "$work/log"
    exit 1
}
