#!/usr/bin/env bash
# Runs a command with an X display: the user's, or on a machine without a usable one a
# private Xvfb (tests/private-xvfb.sh) that is stopped by its PID when the command ends.
# usage: with-display.sh <build-dir> <command> [args...]
#        with-display.sh --needed    (status 0 when a private Xvfb would be started)
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

private_display_needed() {
    command -v Xvfb >/dev/null 2>&1 || return 1
    [ -z "${DISPLAY:-}" ] && return 0
    # A display that is named but does not answer is no display.
    command -v xdpyinfo >/dev/null 2>&1 && ! xdpyinfo >/dev/null 2>&1
}

if [ "${1:-}" = --needed ]; then
    private_display_needed
    exit
fi
build=$1
shift
private_display_needed || exec "$@"
xvfb=$build/xvfb-run.$$
if ! bash "$here/../tests/private-xvfb.sh" start "$xvfb" >/dev/null; then
    echo "No display, and a private Xvfb could not be started." >&2
    exit 3
fi
trap 'bash "$here/../tests/private-xvfb.sh" stop "$xvfb"' EXIT
echo "No display: running on a private X server (Xvfb :$(cat "$xvfb/display"))" >&2
bash "$here/../tests/private-xvfb.sh" exec "$xvfb" "$@"
