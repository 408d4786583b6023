#!/usr/bin/env bash
# ./dev run play FILE: plays on the sound server when one is reachable. Without one it
# starts a private PulseAudio server with a null sink (nothing is audible then), plays
# into it, records the sink and reports the level that came out.
# MELOTRAX_PLAY_COMMAND picks the demo command (play, or qtplay for the window-less audio player).
set -uo pipefail
build=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
demo=("$here/run-demo.sh" "$build" "${MELOTRAX_PLAY_COMMAND:-play}" "$@")
# The library's trace lines would run through the live display.
log=${MELOTRAX_PLAY_LOG:-$build/play.log}

if pactl info >/dev/null 2>&1; then
    "${demo[@]}" 2>"$log"
    status=$?
    echo "(native trace: $log)"
    exit $status
fi

dir=$(mktemp -d "$build/pulse.XXXXXX")
rmdir "$dir"
if ! bash "$here/../tests/private-pulse.sh" start "$dir" >/dev/null; then
    echo "No sound server is running, and a private one could not be started."
    exit 3
fi
echo "No sound server is running: started a private PulseAudio server with a null sink (nothing is audible); its output is recorded to report the level."
export PULSE_SERVER="unix:$dir/native"
recording="$dir.rec.raw"
parec --latency-msec=10 -d out.monitor --raw --format=s16le --rate=44100 --channels=2 >"$recording" &
recorder=$!
"${demo[@]}" 2>"$log"
status=$?
kill "$recorder" 2>/dev/null
wait "$recorder" 2>/dev/null
levels=$(ffmpeg -hide_banner -nostats -f s16le -ar 44100 -ac 2 -i "$recording" -af volumedetect \
    -f null - 2>&1 | grep -E 'mean_volume|max_volume' | sed 's/.*\] //' | tr '\n' ' ')
seconds=$(( $(stat -c %s "$recording") / 176400 ))
echo "recorded at the null sink: ${seconds} s, ${levels:-no level measured} (native trace: $log)"
rm -f "$recording"
bash "$here/../tests/private-pulse.sh" stop "$dir"
exit $status
