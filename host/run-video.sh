#!/usr/bin/env bash
# ./dev run video FILE|URL: a window with the movie. Without a display it starts a private
# X server, plays there for a few seconds and saves a screenshot of the window.
set -uo pipefail
build=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
demo=("$here/run-demo.sh" "$build" video "$@")
log="$build/video.log"

if [ -n "${DISPLAY:-}" ]; then
    "${demo[@]}" 2>"$log"
    status=$?
    echo "(native log: $log)"
    exit $status
fi

dir="$build/video-demo-xvfb"
if ! bash "$here/../tests/private-xvfb.sh" start "$dir" >/dev/null; then
    echo "No display, and a private X server could not be started."
    exit 3
fi
echo "No display: started a private X server (Xvfb on :$(cat "$dir/display"))."
pulse=""
if ! pactl info >/dev/null 2>&1; then
    pulse="$build/video-demo-pulse"
    if bash "$here/../tests/private-pulse.sh" start "$pulse" >/dev/null; then
        echo "No sound server either: started a private PulseAudio server with a null sink."
        export PULSE_SERVER="unix:$pulse/native"
    fi
fi
MELOTRAX_DEMO_SCREENSHOT="$build/video-demo.png" \
    bash "$here/../tests/private-xvfb.sh" exec "$dir" "${demo[@]}" 2>"$log"
status=$?
echo "(native log: $log)"
bash "$here/../tests/private-xvfb.sh" stop "$dir"
[ -n "$pulse" ] && bash "$here/../tests/private-pulse.sh" stop "$pulse"
exit $status
