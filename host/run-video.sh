#!/usr/bin/env bash
# ./dev run video FILE|URL: a window with the movie. Without a display it plays on a
# private X server (with-display.sh) for two seconds and saves a screenshot of the view;
# without a sound server as well, on a private PulseAudio server with a null sink.
set -uo pipefail
build=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
demo=("$here/run-demo.sh" "$build" video "$@")
log="$build/video.log"

pulse=""
if bash "$here/with-display.sh" --needed; then
    export MELOTRAX_DEMO_SCREENSHOT="$build/video-demo.png"
    echo "No display: the movie plays on a private X server, and a screenshot is saved."
    if ! pactl info >/dev/null 2>&1; then
        pulse="$build/video-demo-pulse"
        if bash "$here/../tests/private-pulse.sh" start "$pulse" >/dev/null; then
            echo "No sound server: started a private PulseAudio server with a null sink."
            export PULSE_SERVER="unix:$pulse/native"
        fi
    fi
fi
bash "$here/with-display.sh" "$build" "${demo[@]}" 2>"$log"
status=$?
echo "(native log: $log)"
[ -n "$pulse" ] && bash "$here/../tests/private-pulse.sh" stop "$pulse"
exit $status
