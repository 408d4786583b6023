#!/bin/bash
# Runs the tool this link is named after without the sanitizer runtime: ffmpeg and the
# other helpers the tests start are not ours, and their exit-time leaks are not either.
unset LD_PRELOAD ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS TSAN_OPTIONS
name=$(basename "$0")
shims=$(cd "$(dirname "$0")" && pwd)
PATH=$(echo "$PATH" | tr ':' '\n' | grep -v -x -F "$shims" | paste -s -d:)
exec "$name" "$@"
