# Sourced by the private-server scripts.
#   await <seconds> <command...>   runs the command every 50 ms until it succeeds; false
#                                  when it has not after that many seconds of wall time
# A server that comes up slowly on a busy machine is waited for; only a hang runs out.
await() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}
