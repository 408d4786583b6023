#!/usr/bin/env bash
# How long a JVM takes to exit (System.exit to the process's end) with two views open,
# against the same Frame with two plain AWT Canvases: desktop-exit.bench.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
xvfb_script=$here/../tests/private-xvfb.sh
work=$(mktemp -d)
trap 'bash "$xvfb_script" stop "$work/x" >/dev/null; rm -rf "$work"' EXIT
bash "$xvfb_script" start "$work/x" >/dev/null

exit_ms() {
    local out end start
    out=$(bash "$xvfb_script" exec "$work/x" java -Djava.library.path="$build/lib:$build/testlib" \
        -cp "$build/java/host.jar:$build/java/tests.jar" nativetest.DesktopScenario "$1" 2>>"$work/log")
    end=$(date +%s%3N)
    start=$(sed -n 's/^exiting at \([0-9]*\)$/\1/p' <<<"$out")
    [ -n "$start" ] || { echo "no exit time from $1:"; echo "$out"; tail -n 20 "$work/log"; exit 1; }
    echo $((end - start))
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

views=() peer=()
for _ in 1 2 3 4 5; do
    views+=("$(exit_ms exit-with-two-views)")
    peer+=("$(exit_ms exit-with-two-canvases)")
done
v=$(median "${views[@]}") p=$(median "${peer[@]}")
echo "JVM exit with two views open: ${v} ms, same Frame with plain Canvases: ${p} ms (median of 5)"
awk -v v="$v" -v p="$p" 'BEGIN { printf "ratio views/peer: %.2f\n", v / (p > 0 ? p : 1) }'
