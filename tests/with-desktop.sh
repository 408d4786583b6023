#!/usr/bin/env bash
# Runs a command on a desktop of its own, so that its windows, input and screenshots meet
# no other test's:  with-desktop.sh <dir> <desktop> <WxH> CMD...
#   none     a bare Xvfb of that screen size
#   openbox  Xvfb and openbox
#   xfwm4    Xvfb and xfwm4 with its compositor on (its settings daemon on a D-Bus of its own)
#   weston   weston's headless backend (pixman renderer, one output of that size) and its
#            Xwayland; the screen is read with weston-screenshooter. It has no seat.
#   weston-x11  weston's X11 backend on an Xvfb of its own, a little wider than the screen
#            (no window manager there): its output, of the screen's size, is a window at
#            +0+0 of that server's root, and its seat takes that server's pointer and
#            keyboard. The clients' Xwayland is DISPLAY; the outer server is
#            MELOTRAX_SEAT_DISPLAY, where input goes in and the compositor's picture is read.
# MELOTRAX_XSETTINGS: lines for an X settings manager (xsettingsd) on the X server, such as
# "Gdk/WindowScalingFactor 2" (the file and the daemon's PID are in MELOTRAX_XSETTINGS_FILE
# and MELOTRAX_XSETTINGS_PID). The command finds DISPLAY (and for weston WAYLAND_DISPLAY and
# XDG_RUNTIME_DIR) set, and MELOTRAX_DESKTOP naming the desktop. Everything started is
# stopped by its PID afterwards.
set -u
dir=$1 desktop=$2 screen=$3
shift 3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/pidfile.sh"
daemons=(xsettings wm bus weston)
# Generous: a machine busy with the whole suite starts these slowly, and only a hang waits
# this long.
deadline_steps=600  # of 0.05 s

fail() {
    echo "with-desktop.sh ($desktop): $1"
    tail -n 20 "$dir"/*.log 2>/dev/null
    stop
    exit 1
}

# wait_for <what> <command...>
wait_for() {
    local what=$1
    shift
    for _ in $(seq "$deadline_steps"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    fail "$what did not come up"
}

# The X selection (a window manager's WM_S0, a compositor's _NET_WM_CM_S0) has an owner.
owned() {
    python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = x.XOpenDisplay(None)
sys.exit(0 if d and x.XGetSelectionOwner(d, x.XInternAtom(d, sys.argv[1].encode(), 0)) else 1)
PY
}

# daemon <name> <command...>: started in the background, remembered by its PID.
daemon() {
    local name=$1
    shift
    setsid "$@" >"$dir/$name.log" 2>&1 </dev/null &
    remember_pid "$dir" "$name" $!
}

# start_x [<WxH>, the screen's size by default]
start_x() {
    MELOTRAX_XVFB_SCREEN=${1:-$screen}x24 bash "$here/private-xvfb.sh" start "$dir/xvfb" >/dev/null ||
        fail "Xvfb did not start"
    DISPLAY=:$(cat "$dir/xvfb/display")
    export DISPLAY
    unset WAYLAND_DISPLAY
}

# start_weston <backend>
start_weston() {
    local backend=$1 width=${screen%x*} height=${screen#*x}
    export XDG_RUNTIME_DIR=$dir/runtime WAYLAND_DISPLAY=wayland-test
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    # A plain background and no panel (its launcher would start a shell on a click), so
    # that full screen and corners are easy to read.
    cat >"$dir/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
background-color=0xff3050a0
panel-position=none
locking=false
INI
    # --debug offers the screenshooter protocol.
    daemon weston weston --backend="$backend" --use-pixman --width="$width" \
        --height="$height" --xwayland --debug --config="$dir/weston.ini" \
        --socket="$WAYLAND_DISPLAY" --log="$dir/weston-own.log"
    wait_for "weston's Xwayland socket" grep -q 'xserver listening on display :' "$dir/weston-own.log"
    DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$dir/weston-own.log" | head -n 1)
    export DISPLAY
    # Xwayland starts on the first X client: this one waits for it.
    wait_for "Xwayland" xdpyinfo
}

# The outer server is wider than the output: weston's X11 backend follows the pointer only
# once it has entered the output's window, which a pointer already inside never does.
start_weston_x11() {
    local width=${screen%x*} height=${screen#*x}
    start_x "$((width + 64))x$height"
    export MELOTRAX_SEAT_DISPLAY=$DISPLAY
    start_weston x11-backend.so
    # In from the side, to the bottom-right corner: weston draws its pointer into its output,
    # at first over the top-left corner that full screen is checked at; in this one only its
    # tip shows.
    DISPLAY=$MELOTRAX_SEAT_DISPLAY xdotool mousemove "$((width + 32))" "$((height / 2))" \
        mousemove "$((width - 1))" "$((height - 1))" || fail "the pointer did not move"
}

start_wm() {
    case "$desktop" in
        openbox)
            daemon wm env XDG_CONFIG_HOME="$dir/config" XDG_CACHE_HOME="$dir/cache" openbox
            wait_for "openbox" owned WM_S0
            ;;
        xfwm4)
            daemon bus dbus-daemon --session --nofork --address="unix:path=$dir/bus"
            wait_for "the D-Bus session bus" test -S "$dir/bus"
            daemon wm env DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus" XDG_CONFIG_HOME="$dir/config" \
                XDG_CACHE_HOME="$dir/cache" NO_AT_BRIDGE=1 xfwm4 --compositor=on
            wait_for "xfwm4" owned WM_S0
            wait_for "xfwm4's compositor" owned _NET_WM_CM_S0
            ;;
    esac
}

start_xsettings() {
    [ -n "${MELOTRAX_XSETTINGS:-}" ] || return 0
    printf '%s\n' "$MELOTRAX_XSETTINGS" >"$dir/xsettings.conf"
    daemon xsettings xsettingsd -c "$dir/xsettings.conf"
    wait_for "xsettingsd" owned _XSETTINGS_S0
    # A test may change the file and send SIGHUP: xsettingsd reads it again.
    export MELOTRAX_XSETTINGS_FILE=$dir/xsettings.conf MELOTRAX_XSETTINGS_PID
    MELOTRAX_XSETTINGS_PID=$(cat "$dir/xsettings.pid")
}

stop() {
    local d
    for d in "${daemons[@]}"; do stop_remembered "$dir" "$d"; done
    bash "$here/private-xvfb.sh" stop "$dir/xvfb"
    rm -rf "$dir"
}

stop  # what an interrupted run left in <dir> goes first
mkdir -p "$dir"
case "$desktop" in
    none | openbox | xfwm4) start_x ;;
    weston) start_weston headless-backend.so ;;
    weston-x11) start_weston_x11 ;;
    *) fail "unknown desktop" ;;
esac
start_wm
start_xsettings
export MELOTRAX_DESKTOP=$desktop
"$@"
status=$?
stop
exit $status
