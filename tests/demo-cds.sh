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
printf 'TITLE "Caf\xc3\xa9 Society"\nFILE "a.bin" BINARY\n  TRACK 01 AUDIO\n' >"$work/a.cue"
printf 'REM LOCKED\nFILE "b.bin" BINARY\n  TRACK 01 AUDIO\n' >"$work/b.cue"
export MELOTRAX_AUDIO_CD_IMAGES="$work/a.cue:$work/b.cue"

out=$(demo cds)
echo "$out"
[[ $out == "Audio CDs: 2 (poll returned -35)"* ]]
grep -Eq '^ +-[0-9]+  Café Society$' <<<"$out"
grep -Eq '^ +-[0-9]+  Audio CD$' <<<"$out"

# The locked image refuses: the last attempt failed, so eject says true and exits 1.
set +e
out=$(demo eject)
status=$?
set -e
echo "$out"
[ "$status" -eq 1 ]
[[ $out == "eject returned true"* ]]

unset MELOTRAX_AUDIO_CD_IMAGES
set +e
out=$(demo cds)
status=$?
set -e
echo "$out"
[ "$status" -eq 1 ]
[[ $out == "No audio CD found (poll returned -35)."* ]]
out=$(demo eject)
[[ $out == "eject returned false"* ]]
! grep -q "WARNING in native method" "$work/err"
