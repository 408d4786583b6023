#!/usr/bin/env bash
# A private X server for tests and for machines without a display:
#   private-xvfb.sh start <dir>        Xvfb on a free display it picks itself (-displayfd),
#                                      its number in <dir>/display; the screen is
#                                      MELOTRAX_XVFB_SCREEN (default 1280x1024x24)
#   private-xvfb.sh stop <dir>         stops what start started, by PID, and removes <dir>
#   private-xvfb.sh exec <dir> CMD...  runs CMD with DISPLAY set to that server (as is
#                                      when it is not running, e.g. while tests are listed)
set -u
cmd=$1 dir=$2
. "$(dirname "${BASH_SOURCE[0]}")/pidfile.sh"
. "$(dirname "${BASH_SOURCE[0]}")/await.sh"
shift 2

# The server wrote its display number, or it is gone: either way waiting is over.
display_or_gone() {
    [ -s "$dir/display.tmp" ] || ! still_running "$dir" server
}

start() {
    stop  # a server an interrupted run left in <dir> goes first
    mkdir -p "$dir"
    setsid Xvfb -displayfd 3 -screen 0 "${MELOTRAX_XVFB_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
        3>"$dir/display.tmp" >"$dir/server.log" 2>&1 </dev/null &
    remember_pid "$dir" server $!
    await 60 display_or_gone
    if [ ! -s "$dir/display.tmp" ]; then
        echo "the private Xvfb did not come up:"
        cat "$dir/server.log"
        stop
        return 1
    fi
    tr -d '\n' <"$dir/display.tmp" >"$dir/display"
    rm -f "$dir/display.tmp"
    echo "private Xvfb on :$(cat "$dir/display")"
}

stop() {
    stop_remembered "$dir" server
    rm -rf "$dir"
}

run() {
    # No accessibility bus here: GTK's bridge would autolaunch D-Bus to look for one, a fork
    # inside a threaded process that can deadlock under ASan.
    export NO_AT_BRIDGE=1
    if [ -s "$dir/display" ]; then
        DISPLAY=:$(cat "$dir/display")
        export DISPLAY
        unset WAYLAND_DISPLAY
    fi
    exec "$@"
}

case "$cmd" in
    start) start ;;
    stop) stop ;;
    exec) run "$@" ;;
    *) echo "usage: $0 start|stop|exec <dir> [command...]"; exit 2 ;;
esac
