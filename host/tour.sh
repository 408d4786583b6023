#!/usr/bin/env bash
# ./dev run with no command: the layer at work on a sample made here. Decodes it, plays
# two seconds of it (on a private sound server where none runs), imports it to AAC, burns
# it to a disc image, lists what it wrote, then says what each library offers.
# usage: tour.sh <build-dir> [output-dir, default <build-dir>/tour]
set -euo pipefail
build=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tour=${2:-$build/tour}
rm -rf "$tour"
mkdir -p "$tour/aac"
demo() { "$here/run-demo.sh" "$build" "$@"; }
step() { printf '\n== %s\n' "$*"; }
# Native trace lines go to one log; the screen keeps the demo's own lines.
trace=$tour/trace.log

step "A sample: 2 s of a 440 Hz tone, as MP3 (made by ffmpeg)"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=f=440:d=2:r=44100" -ac 2 -b:a 128k \
    "$tour/sample.mp3"
echo "$tour/sample.mp3"

step "libSonelle decodes it to 16-bit PCM"
demo decode "$tour/sample.mp3" "$tour/sample.wav" 2>>"$trace"

step "libSonelle plays it"
MELOTRAX_PLAY_LOG=$tour/play.log "$here/run-play.sh" "$build" "$tour/sample.wav" 2>>"$trace"

step "libRipwell imports it to AAC (ADTS, 128 kbit/s)"
demo import --format 52 --dest "$tour/aac" "$tour/sample.wav" 2>>"$trace"

step "libDiscwright burns it to a disc image"
MELOTRAX_IMAGE_RECORDER=$tour/disc.cue demo burn "$tour/sample.wav" 2>>"$trace"

step "What the tour wrote (read back by ffprobe)"
while IFS= read -r file; do
    case "$file" in
        *.bin) what="raw CD audio, $(($(stat -c %s "$file") / 2352)) blocks of 2352 bytes" ;;
        *.cue | *.log) what="text" ;;
        *) what=$(ffprobe -v error -show_entries format=format_name,duration:stream=codec_name \
            -of default=noprint_wrappers=1:nokey=1 "$file" | paste -sd ' ') ;;
    esac
    printf '  %-34s %9d bytes  %s\n' "${file#"$tour"/}" "$(stat -c %s "$file")" "$what"
done < <(find "$tour" -type f | sort)

step "The libraries"
demo
