#!/usr/bin/env bash
# Headers that claim more than their stream holds, opened by the audio-file service
# (goal: < 100 ms and < 10 MB more at the peak), against ffprobe reading the same file's
# header (a plain program on the same libraries). The first is the fuzzer's 749-byte MP3
# whose Info header claims 151 million frames.
# usage: longfile-header.bench.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/melotrax-headerbench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A 10-second Info MP3 whose frame count is rewritten to 100 million.
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=d=10" -c:a libmp3lame -b:a 128k "$work/info.mp3"
python3 - "$work/info.mp3" <<'PY'
import sys
p = sys.argv[1]
b = bytearray(open(p, "rb").read())
at = b.find(b"Info")
b[at + 8:at + 12] = (100_000_000).to_bytes(4, "big")
open(p, "wb").write(b)
PY

printf "%-36s %10s %9s %11s %14s | %18s\n" "" "open ms" "packets" "bytes read" "peak +KB" "ffprobe ms / KB"
for f in "$here/../tests/fixtures/media/info-header-huge-frame-count.mp3" "$work/info.mp3"; do
    read -r ms packets bytes kb < <("$build/bench/longfile_open" "$f" 2>/dev/null)
    peer=$( { /usr/bin/time -f "%e %M" ffprobe -v quiet -show_format "$f" >/dev/null; } 2>&1 | tail -1)
    awk -v n="$(basename "$f")" -v ms="$ms" -v p="$packets" -v b="$bytes" -v kb="$kb" -v peer="$peer" 'BEGIN {
        split(peer, q, " "); printf "%-36s %10.2f %9d %11d %14d | %10.0f / %6d\n", n, ms, p, b, kb, q[1] * 1000, q[2] }'
done
