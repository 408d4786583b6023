#!/usr/bin/env bash
# The browser view against a bare WebKitGTK window on the same local page, same run:
# load time from MSG_NAVIGATE to message 0, and memory of 10 views open and released.
# usage: browser.bench.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/melotrax-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
javac -d "$work/classes" -cp "$build/java/host.jar" "$here/web/BrowserBench.java"
bash "$here/../host/with-display.sh" "$build" java -Djava.library.path="$build/lib" \
    -cp "$build/java/host.jar:$work/classes" BrowserBench "$build/bench/bare_webview" "${BENCH_LOADS:-15}" 2>/dev/null
