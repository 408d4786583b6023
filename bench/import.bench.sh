#!/usr/bin/env bash
# CD import against the ffmpeg command on the same 10-minute 44.1 kHz stereo AIFF, and the
# job's peak memory for a 10- and a 70-minute track (it must not grow with the length).
# usage: import.bench.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_track() {  # name minutes
    ffmpeg -nostdin -loglevel error -y \
        -f lavfi -i "sine=f=440:d=$(($2 * 60)):r=44100" \
        -f lavfi -i "anoisesrc=d=$(($2 * 60)):r=44100:c=pink:a=0.1:seed=3" \
        -filter_complex "[0][1]amix=inputs=2:normalize=0,aformat=channel_layouts=stereo" \
        -c:a pcm_s16be "$work/$1.aiff"
}

# Runs a command under /usr/bin/time; prints "<seconds> <max-rss-kB>".
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
    cat "$work/time"
}

import() {  # code source dest
    rm -rf "$3" && mkdir -p "$3"
    measure java -Djava.library.path="$build/lib" -cp "$build/java/host.jar" \
        com.vmq.melotrax.pc.demo.DemoHost import --format "$1" --dest "$3" "$2"
}

# The job alone, timed inside the JVM after a warm-up job; prints "<seconds>".
job() {  # code source dest
    rm -rf "$3" && mkdir -p "$3"
    java -Djava.library.path="$build/lib" -cp "$build/java/host.jar" "$here/ImportBench.java" "$@" 2>/dev/null
}

# The faster of two runs, so a burst of load from elsewhere on the machine does not
# decide a figure.
best_of_two() {
    local first second
    read -r first _ < <("$@")
    read -r second _ < <("$@")
    awk -v a="$first" -v b="$second" 'BEGIN { print (a < b ? a : b) }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo "making fixtures (10 and 70 minutes)"
make_track ten 10
make_track seventy 70

echo "encoding 10 minutes (seconds, best of two; ratio = ours / ffmpeg, goal <= 1.0)"
echo "  job: the import inside the JVM after a warm-up; demo: the whole demo process"
printf "  %-6s %-28s %8s %8s %8s %9s %10s\n" code peer job demo ffmpeg "job ratio" "demo ratio"
for code in 12 52 76; do
    case $code in
        12) peer=(-c:a pcm_s16be "$work/peer.aiff") ; label="-c:a pcm_s16be OUT.aiff" ;;
        *) peer=(-c:a aac -b:a 128k "$work/peer.m4a") ; label="-c:a aac -b:a 128k OUT.m4a" ;;
    esac
    inside=$(best_of_two job "$code" "$work/ten.aiff" "$work/job$code")
    ours=$(best_of_two import "$code" "$work/ten.aiff" "$work/out$code")
    theirs=$(best_of_two measure ffmpeg -nostdin -loglevel error -y -i "$work/ten.aiff" "${peer[@]}")
    printf "  %-6s %-28s %8s %8s %8s %9s %10s\n" "$code" "$label" "$inside" "$ours" "$theirs" \
        "$(ratio "$inside" "$theirs")" "$(ratio "$ours" "$theirs")"
done
startup=$(best_of_two measure java -Djava.library.path="$build/lib" -cp "$build/java/host.jar" \
    com.vmq.melotrax.pc.demo.DemoHost)
echo "  (the demo's JVM start and library loading alone take ${startup} s)"

echo "peak memory of the importing JVM, code 76 (max RSS kB; goal: flat)"
read -r _ ten_rss < <(import 76 "$work/ten.aiff" "$work/mem10")
read -r _ seventy_rss < <(import 76 "$work/seventy.aiff" "$work/mem70")
read -r _ ffmpeg_rss < <(measure ffmpeg -nostdin -loglevel error -y -i "$work/seventy.aiff" \
    -c:a aac -b:a 128k "$work/peer70.m4a")
printf "  10 min: %s kB   70 min: %s kB   ratio 70/10: %s   (ffmpeg, 70 min: %s kB)\n" \
    "$ten_rss" "$seventy_rss" "$(ratio "$seventy_rss" "$ten_rss")" "$ffmpeg_rss"
