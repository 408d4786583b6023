#!/usr/bin/env bash
# ./dev run browse URL: a browser window on the display. Without a display it runs on a
# private Xvfb (with-display.sh), loads the page and saves a screenshot of the window.
set -uo pipefail
build=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
demo=("$here/run-demo.sh" "$build" browse "$@")
log="$build/browse.log"

if bash "$here/with-display.sh" --needed; then
    shot="$build/browse.png"
    echo "No display: started a private Xvfb; the page's screenshot goes to $shot"
    demo+=(--screenshot "$shot")
fi
bash "$here/with-display.sh" "$build" "${demo[@]}" 2>"$log"
status=$?
echo "(native log: $log)"
exit $status
