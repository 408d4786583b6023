#!/usr/bin/env bash
# The audio player's concurrency test in a ThreadSanitizer build of its libraries: loads on
# the main thread while two Java threads command and query one player. Any report fails it.
# usage: tsan-audio-player.sh <source-dir> <tsan-build-dir> <java>
# It runs in the ThreadSanitizer build, which ./dev sanitize has built whole.
set -euo pipefail
src=$1 build=$2 java=$3
runtime=$(gcc -print-file-name=libtsan.so)
log=$build/tsan-run.log
status=0
TSAN_OPTIONS="suppressions=$src/tests/sanitizers/tsan-jvm.supp report_signal_unsafe=0 halt_on_error=0" \
LD_PRELOAD=$runtime "$java" -Xcheck:jni -Djava.library.path="$build/lib:$build/testlib" \
    -jar /usr/share/java/junit-platform-console-standalone.jar \
    --class-path "$build/java/host.jar:$build/java/tests.jar" --disable-banner --disable-ansi-colors \
    --details=tree --fail-if-no-tests \
    --select-method 'nativetest.AudioPlayerCyclesTest#loadingOnTheMainThreadWhileTwoThreadsCommandAndQueryNeverCrashes' \
    >"$log" 2>&1 || status=$?
grep -v '^20..-..-.. ' "$log" | tail -40
if grep -q 'WARNING: ThreadSanitizer' "$log"; then
    echo "FAILED: ThreadSanitizer reports (full log: $log)"
    exit 1
fi
if grep -q -E 'WARNING in native method|FATAL ERROR in native method' "$log"; then
    echo "FAILED: the JVM reported JNI misuse"
    exit 1
fi
exit "$status"
