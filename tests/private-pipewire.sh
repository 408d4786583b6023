#!/usr/bin/env bash
# A private PipeWire with its pulse server and one null sink, as a current desktop runs:
#   private-pipewire.sh start <dir>   pulse socket <dir>/pulse/native, sink "out" (monitor "out.monitor")
#   private-pipewire.sh stop <dir>    stops what start started, by PID, and removes <dir>
# Its own D-Bus session bus, runtime and config directories; the session manager loads no
# device monitor, so no sound card, camera or Bluetooth device of the machine is touched.
set -u
cmd=$1 dir=$2
server="unix:$dir/pulse/native"
daemons=(keeper pulse session pipewire dbus)
. "$(dirname "${BASH_SOURCE[0]}")/pidfile.sh"
. "$(dirname "${BASH_SOURCE[0]}")/await.sh"
. "$(dirname "${BASH_SOURCE[0]}")/sound-priority.sh"

environment() {
    export HOME=$dir XDG_RUNTIME_DIR=$dir XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state \
        XDG_DATA_HOME=$dir/data DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus PULSE_SERVER=$server
    unset PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR
}

wait_for() {  # wait_for <what> <command...>: as long as only a hang takes
    local what=$1
    shift
    await 60 "$@" && return 0
    echo "the private PipeWire did not come up ($what):"
    tail -n 20 "$dir"/*.log
    stop
    return 1
}

start() {
    stop  # what a repeated or interrupted run left in <dir> goes first
    mkdir -p "$dir/config/wireplumber/main.lua.d" \
        "$dir/config/wireplumber/bluetooth.lua.d"
    environment
    # The session manager's usual start without its device monitors.
    cat >"$dir/config/wireplumber/main.lua.d/90-enable-all.lua" <<'LUA'
load_module("metadata")
default_access.enable()
device_defaults.enable()
stream_defaults.enable()
load_script("intended-roles.lua")
load_script("suspend-node.lua")
LUA
    echo "-- no Bluetooth" >"$dir/config/wireplumber/bluetooth.lua.d/90-enable-all.lua"
    # Without real-time scheduling on a machine busy with builds, PipeWire's default
    # 21 ms quantum drops out now and then; the sink's own rate and 46 ms do not.
    mkdir -p "$dir/config/pipewire/pipewire.conf.d"
    cat >"$dir/config/pipewire/pipewire.conf.d/10-test-clock.conf" <<'CONF'
context.properties = {
    default.clock.rate = 44100
    default.clock.quantum = 2048
    default.clock.min-quantum = 2048
}
CONF
    setsid dbus-daemon --session --nofork --address="unix:path=$dir/bus" >"$dir/dbus.log" 2>&1 \
        </dev/null &
    remember_pid "$dir" dbus $!
    wait_for "D-Bus" test -S "$dir/bus" || return 1
    (with_desktop_priority setsid pipewire) >"$dir/pipewire.log" 2>&1 </dev/null &
    remember_pid "$dir" pipewire $!
    wait_for "PipeWire" test -S "$dir/pipewire-0" || return 1
    setsid wireplumber >"$dir/session.log" 2>&1 </dev/null &
    remember_pid "$dir" session $!
    (with_desktop_priority setsid pipewire-pulse) >"$dir/pulse.log" 2>&1 </dev/null &
    remember_pid "$dir" pulse $!
    wait_for "pipewire-pulse" pactl info || return 1
    pactl load-module module-null-sink sink_name=out rate=44100 channels=2 >/dev/null
    wait_for "the null sink" pactl set-default-sink out || return 1
    # As with PulseAudio: a recorder kept on the monitor, and a first short stream.
    setsid parec --latency-msec=10 -d out.monitor --raw >/dev/null 2>&1 </dev/null &
    remember_pid "$dir" keeper $!
    wait_for "the monitor recorder" sh -c 'pactl list short source-outputs | grep -q .' || return 1
    head -c 17640 /dev/zero | timeout 10 pacat --raw --format=s16le --rate=44100 --channels=2 \
        --latency-msec=30
    echo "private PipeWire pulse server at $server (null sink \"out\")"
}

stop() {
    local f
    for f in "${daemons[@]}"; do stop_remembered "$dir" "$f"; done
    rm -rf "$dir"
}

case "$cmd" in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop <dir>"; exit 2 ;;
esac
