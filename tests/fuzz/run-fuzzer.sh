#!/usr/bin/env bash
# One bounded fuzzing run: first every kept finding (each must now pass), then new inputs
# for <seconds>, starting from the seeds and what earlier runs found. A crash, leak,
# timeout or sanitizer report fails the run and leaves its input in <work>/.
# usage: run-fuzzer.sh <fuzzer> <seeds> <findings> <work> <seconds>
set -u
fuzzer=$1 seeds=$2 findings=$3 work=$4 seconds=$5
mkdir -p "$work/corpus"
# -rss_limit_mb (also the limit of one allocation): no header of a small input may make an
# index or a buffer larger than its stream; the kept findings meet the same limit.
limit=-rss_limit_mb=1024
if compgen -G "$findings/*" >/dev/null; then
    "$fuzzer" -runs=0 "$limit" "$findings"/* 2>"$work/findings.log" || {
        tail -n 40 "$work/findings.log"
        echo "a kept finding fails again"
        exit 1
    }
fi
# -close_fd_mask=2: the libraries log to standard error on every input; the fuzzer's own
# report still comes out.
"$fuzzer" -max_total_time="$seconds" -timeout=20 "$limit" -close_fd_mask=2 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds" 2>&1 | tail -n 60
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || echo "FINDING: see the input the fuzzer saved in $work/"
exit "$status"
