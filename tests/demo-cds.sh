#!/usr/bin/env bash
# The cds and eject demo commands on attached images: demo-cds.sh <java> <host-jar> <lib-dir>
set -euo pipefail
java=$1 jar=$2 lib=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
demo() {
    "$java" -Xcheck:jni -Djava.library.path="$lib" -cp "$jar" com.vmq.melotrax.pc.demo.DemoHost "$@" \
        2>>"$work/err"
}
# Runs the demo: its output in $out (also shown), its exit status in $status.
run_demo() {
    set +e
    out=$(demo "$@")
    status=$?
    set -e
    echo "$out"
}
printf 'TITLE "Caf\xc3\xa9 Society"\nFILE "a.bin" BINARY\n  TRACK 01 AUDIO\n' >"$work/a.cue"
printf 'REM LOCKED\nFILE "b.bin" BINARY\n  TRACK 01 AUDIO\n' >"$work/b.cue"
head -c 2352 /dev/zero >"$work/a.bin"
head -c 2352 /dev/zero >"$work/b.bin"
export MELOTRAX_AUDIO_CD_IMAGES="$work/a.cue:$work/b.cue"

run_demo cds
[ "$status" -eq 0 ]
[[ $out == "Audio CDs: 2 (poll returned -35)"* ]]
grep -Eq '^ +-[0-9]+  Café Society$' <<<"$out"
grep -Eq '^ +-[0-9]+  Audio CD$' <<<"$out"

# The locked image refuses: the last attempt failed, so eject says true and exits 1.
run_demo eject
[ "$status" -eq 1 ]
[[ $out == "eject returned true"* ]]

unset MELOTRAX_AUDIO_CD_IMAGES
run_demo cds
[ "$status" -eq 1 ]
[[ $out == "No audio CD found (poll returned -35)."* ]]
run_demo eject
[ "$status" -eq 0 ]
[[ $out == "eject returned false"* ]]
! grep -q "WARNING in native method" "$work/err"
