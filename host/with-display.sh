#!/usr/bin/env bash
# Runs a command with an X display: the user's, or on a machine without one a private
# Xvfb (tests/private-xvfb.sh) that is stopped by its PID when the command ends.
# usage: with-display.sh <build-dir> <command> [args...]
set -uo pipefail
build=$1
shift
if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null 2>&1; then
    exec "$@"
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
xvfb=$build/xvfb-run.$$
bash "$here/../tests/private-xvfb.sh" start "$xvfb" >/dev/null || exit 1
trap 'bash "$here/../tests/private-xvfb.sh" stop "$xvfb"' EXIT
echo "No display: running on a private X server (Xvfb :$(cat "$xvfb/display"))" >&2
bash "$here/../tests/private-xvfb.sh" exec "$xvfb" "$@"
