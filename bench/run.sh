#!/usr/bin/env bash
# Runs every benchmark against a build: run.sh <build-dir>
set -euo pipefail
build=$1
shopt -s nullglob
benches=("$(dirname "$0")"/*.bench.sh)
if [ ${#benches[@]} -eq 0 ]; then
    echo "no benchmarks yet"
    exit 0
fi
for b in "${benches[@]}"; do
    echo "== $(basename "$b" .bench.sh)"
    bash "$b" "$build"
done
