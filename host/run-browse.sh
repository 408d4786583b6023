#!/usr/bin/env bash
# ./dev run browse URL: a browser window on the display. Without a display it starts a
# private Xvfb, loads the page, saves a screenshot of the window and stops the server.
set -uo pipefail
build=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
demo=("$here/run-demo.sh" "$build" browse "$@")
log="$build/browse.log"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    "${demo[@]}" 2>"$log"
    status=$?
    echo "(native log: $log)"
    exit $status
fi

dir=$(mktemp -d /tmp/melotrax-xvfb.XXXXXX)
if ! bash "$here/../tests/private-xvfb.sh" start "$dir" >/dev/null; then
    echo "No display, and a private Xvfb could not be started."
    exit 3
fi
shot="$build/browse.png"
echo "No display: started a private Xvfb; the page's screenshot goes to $shot"
bash "$here/../tests/private-xvfb.sh" exec "$dir" "${demo[@]}" --screenshot "$shot" 2>"$log"
status=$?
bash "$here/../tests/private-xvfb.sh" stop "$dir"
echo "(native log: $log)"
exit $status
