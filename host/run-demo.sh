#!/usr/bin/env bash
# Runs the demo host against a build: run-demo.sh <build-dir> [command args...]
set -euo pipefail
build=$1
shift
exec java -Djava.library.path="$build/lib" -cp "$build/java/host.jar" \
    com.vmq.melotrax.pc.demo.DemoHost "$@"
