#!/usr/bin/env bash
# Tests on a starved machine: one core, shared with four busy loops, each test ROUNDS times.
# usage: stress.sh <build-dir> [<ctest regex>] [<rounds>]
# Without a regex: the tests labelled realtime (they play, show or wait in real time), and
# the native tests of the playing graph and the main thread's timers.
set -euo pipefail
build=$1 regex=${2:-} rounds=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
core=$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')
taskset -c "$core" stress-ng --cpu 4 --quiet &
hogs=$!
trap 'kill "$hogs" 2>/dev/null; wait "$hogs" 2>/dev/null || true' EXIT
echo "On core $core beside four CPU hogs, each test $rounds times:"
cd "$build"
run() {
    taskset -c "$core" ctest --output-on-failure --timeout 1200 "$@" --repeat until-fail:"$rounds" 2>&1 |
        perl "$here/ctest-digest.pl"
}
if [ -n "$regex" ]; then
    run -R "$regex"
else
    status=0
    run -L realtime || status=$?
    run -R '^native\.(AudioGraphPlaying|MainTimer|MainThread)\.' || status=$?
    exit "$status"
fi
