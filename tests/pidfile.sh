# Sourced by the private-server scripts: a process they start is remembered by its PID
# (<name>.pid) and its start time (<name>.start). PIDs wrap within a minute on a busy
# machine, so a stop checks that the PID still names the process that was started before
# it sends a signal; a stale PID may belong to anything by then.

# The process's start time in clock ticks since boot, or nothing when it is gone.
pid_start_time() {
    sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f20
}

# remember_pid <dir> <name> <pid>
remember_pid() {
    echo "$3" >"$1/$2.pid"
    pid_start_time "$3" >"$1/$2.start"
}

# still_running <dir> <name>: the remembered process is alive and is still that process.
still_running() {
    local pid start
    pid=$(cat "$1/$2.pid" 2>/dev/null) || return 1
    start=$(cat "$1/$2.start" 2>/dev/null) || return 1
    [ -n "$pid" ] && [ -n "$start" ] && [ "$(pid_start_time "$pid")" = "$start" ]
}

# stop_remembered <dir> <name>: TERM, then KILL after 2.5 s, only to that process.
stop_remembered() {
    local pid
    still_running "$1" "$2" || return 0
    pid=$(cat "$1/$2.pid")
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do still_running "$1" "$2" || return 0; sleep 0.05; done
    still_running "$1" "$2" && kill -9 "$pid" 2>/dev/null
    return 0
}
