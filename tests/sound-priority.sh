# Sourced by the private sound-server scripts. A desktop runs its sound server at real-time
# priority (Debian gives the pipewire group rtprio 95 and nice -19; PulseAudio asks rtkit),
# so a busy machine does not starve the server's clock. The servers started here get the
# same limits where this user may raise them; elsewhere they run as before.
#   with_desktop_priority <command...>   runs the command (exec) with those limits
with_desktop_priority() {
    ulimit -r 95 2>/dev/null
    ulimit -e 40 2>/dev/null
    exec "$@"
}
