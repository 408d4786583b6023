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
# The JDK's own font scaler trips -Xcheck:jni whenever AWT draws text (a JDK fault, raised
# inside its sun.font natives); every other warning counts, also one on a native thread,
# which has no Java frame to name.
if perl -0777 -ne 'exit(/WARNING in native method:[^\n]*+(?!\n\s*at sun\.font\.FreetypeFontScaler\.)|WARNING: JNI local refs|FATAL ERROR in native method/ ? 0 : 1)' "$log"; then
    echo "FAILED: the JVM reported JNI misuse (see above)"
    exit 1
fi
exit "$status"
