#!/usr/bin/env bash
# Runs one JUnit class in a JVM with -Xcheck:jni and fails on any JNI warning.
# usage: run-junit.sh <java> <junit-console-jar> <classpath> <library-path> <class> [<test name>]
# The whole output goes to test-logs/<test name>/junit.log under the test's working folder
# (the build folder's tests/), with the logs of the child JVMs the test starts; what is
# printed is cut to its first and last lines, so one failing test cannot flood a CI log.
set -u
java=$1 junit=$2 classpath=$3 libpath=$4 class=$5 name=${6:-$5}
logdir=${NATIVETEST_LOG_DIR:-$PWD/test-logs}/$name
rm -rf "$logdir" && mkdir -p "$logdir"
log=$logdir/junit.log
head_lines=200 line_chars=400
# The tests' private desktops have no accessibility bus: GTK's bridge would look for one by
# autolaunching D-Bus, a fork inside the threaded JVM (under ASan that child can deadlock:
# seen as a desktop test hung in atspi_get_a11y_bus for good).
export NO_AT_BRIDGE=1

# In the background, where bash would have it ignore SIGINT (and so would the JVMs it
# starts, whose tests interrupt them), with the signals as they were.
(
    trap - INT QUIT
    exec "$java" -Xcheck:jni -Dsun.awt.noisyerrorhandler=true -Djava.library.path="$libpath" \
        -Dnativetest.java="$java" -Dnativetest.classpath="$classpath" -Dnativetest.libpath="$libpath" \
        -Dnativetest.logdir="$logdir" -Dnativetest.hangwatch="$(dirname "$0")/hang-watch.sh" \
        -jar "$junit" --class-path "$classpath" --select-class "$class" \
        --disable-banner --disable-ansi-colors --details=tree --fail-if-no-tests >"$log" 2>&1
) &
jvm=$!
# A hang is ended a minute before ctest's own timeout (MELOTRAX_TEST_TIMEOUT, set by dev),
# with the threads' stacks kept.
watch=
timeout_seconds=${MELOTRAX_TEST_TIMEOUT:-0}
if [ "$timeout_seconds" -gt 120 ]; then
    bash "$(dirname "$0")/hang-watch.sh" "$jvm" $((timeout_seconds - 60)) "$logdir/hang-stacks.txt" >>"$log" &
    watch=$!
fi
wait "$jvm"
status=$?
[ -n "$watch" ] && { kill "$watch" 2>/dev/null; wait "$watch" 2>/dev/null; }
perl -ne "print length(\$_) > $line_chars + 1 ? substr(\$_, 0, $line_chars) . \" [cut]\n\" : \$_ if \$. <= $head_lines" "$log"

perl "$(dirname "$0")/log-digest.pl" "$log" "$head_lines" "$line_chars"
# The JDK's own font scaler trips -Xcheck:jni whenever AWT draws text (a JDK fault, raised
# inside its sun.font natives); every other warning counts, also one on a native thread,
# which has no Java frame to name.
misuse='WARNING in native method:[^\n]*+(?!\n\s*at sun\.font\.FreetypeFontScaler\.)|WARNING: JNI local refs|FATAL ERROR in native method'
# AWT's X error handler calls Java without checking for an exception, so every X error AWT
# meets trips -Xcheck:jni too; its noisy handler names each error first. One is the JDK's
# own: its XRender pipeline frees the picture of a window it destroyed once the collector
# gets to it (RenderFreePicture, minor 7, fails), in any program that disposes windows.
# That error and its warning are left out; every other X error AWT meets counts.
jdk_xerror='Xerror RenderBadPicture[^\n]*\nMajor opcode \d+[^\n]*\nMinor opcode 7\nWARNING in native method:[^\n]*\n(?:\s+at [^\n]*\n)*'
export MISUSE=$misuse JDK_XERROR=$jdk_xerror
if perl -0777 -ne 's/$ENV{JDK_XERROR}//g; exit(/$ENV{MISUSE}/ ? 0 : 1)' "$log"; then
    perl -0777 -ne 's/$ENV{JDK_XERROR}//g; while (/((?:.*\n){0,3}(?:$ENV{MISUSE})(?:.*\n){0,8})/g) { print $1, "--\n"; last if ++$n >= 3 }' "$log" |
        cut -c "1-$line_chars"
    echo "FAILED: the JVM reported JNI misuse (above; the whole output: $log)"
    exit 1
fi
[ "$status" -ne 0 ] && echo "(the whole output: $log)"
exit "$status"
