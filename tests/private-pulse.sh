#!/usr/bin/env bash
# A private PulseAudio server with one null sink, for tests and for machines without a
# sound server:
#   private-pulse.sh start <dir>   server socket <dir>/native, sink "out" (monitor "out.monitor")
#   private-pulse.sh stop <dir>    stops what start started, by PID, and removes <dir>
# While it runs, a low-latency recorder stays connected to the monitor: an idle null
# sink otherwise runs at about 2 s latency and a new stream waits that long to start.
set -u
cmd=$1 dir=$2
. "$(dirname "${BASH_SOURCE[0]}")/pidfile.sh"
. "$(dirname "${BASH_SOURCE[0]}")/await.sh"
. "$(dirname "${BASH_SOURCE[0]}")/sound-priority.sh"
server="unix:$dir/native"

# recording <server>: a recorder is connected to it.
recording() {
    PULSE_SERVER=$1 pactl list short source-outputs 2>/dev/null | grep -q .
}

start() {
    stop  # a server a repeated or interrupted run left in <dir> goes first
    mkdir -p "$dir"
    # Its own home and runtime directories: nothing of the user's sound setup is touched.
    HOME=$dir XDG_RUNTIME_DIR=$dir XDG_CONFIG_HOME=$dir PULSE_RUNTIME_PATH=$dir \
    PULSE_STATE_PATH=$dir DBUS_SESSION_BUS_ADDRESS=disabled: \
        with_desktop_priority setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
            --use-pid-file=no --log-target=stderr \
            -L "module-null-sink sink_name=out rate=44100 channels=2" \
            -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
            >"$dir/server.log" 2>&1 </dev/null &
    remember_pid "$dir" server $!
    if ! await 60 env PULSE_SERVER="$server" pactl info; then
        echo "the private PulseAudio server did not come up:"
        cat "$dir/server.log"
        stop
        return 1
    fi
    PULSE_SERVER=$server setsid parec --latency-msec=10 -d out.monitor --raw >/dev/null 2>&1 \
        </dev/null &
    remember_pid "$dir" keeper $!
    await 60 recording "$server"
    # The first stream a fresh null sink plays stalls for a second or two; take that
    # here, with 0.1 s of silence, rather than in the first test.
    head -c 17640 /dev/zero | PULSE_SERVER=$server timeout 10 pacat --raw --format=s16le \
        --rate=44100 --channels=2 --latency-msec=30
    echo "private PulseAudio server at $server (null sink \"out\")"
}

stop() {
    local f
    for f in keeper server; do stop_remembered "$dir" "$f"; done
    rm -rf "$dir"
}

case "$cmd" in
    start) start ;;
    stop) stop ;;
    *) echo "usage: $0 start|stop <dir>"; exit 2 ;;
esac
