#!/usr/bin/env bash
# Runs one JUnit class in a JVM with -Xcheck:jni and fails on any JNI warning.
# usage: run-junit.sh <java> <junit-console-jar> <classpath> <library-path> <class>
set -u
java=$1 junit=$2 classpath=$3 libpath=$4 class=$5
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$java" -Xcheck:jni -Djava.library.path="$libpath" \
    -Dnativetest.java="$java" -Dnativetest.classpath="$classpath" -Dnativetest.libpath="$libpath" \
    -jar "$junit" --class-path "$classpath" --select-class "$class" \
    --disable-banner --disable-ansi-colors --details=tree --fail-if-no-tests 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if grep -q -E 'WARNING in native method|WARNING: JNI local refs|FATAL ERROR in native method' "$log"; then
    echo "FAILED: the JVM reported JNI misuse (see above)"
    exit 1
fi
exit "$status"
