#!/usr/bin/env bash
# ./dev run with no command: the layer at work on a sample made here. Decodes it, plays
# two seconds of it (on a private sound server where none runs), imports it to AAC, burns
# it to a disc image, plays it through the window-less audio player, shows a video and a
# web page in AWT windows (screenshots), lists what it wrote, then says what each library
# offers. The windowed steps need a display: ./dev run gives it one (a private Xvfb where
# there is none).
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

step "libCinelet plays it without a window"
MELOTRAX_PLAY_LOG=$tour/qtplay.log MELOTRAX_PLAY_COMMAND=qtplay \
    "$here/run-play.sh" "$build" "$tour/sample.mp3" 2>>"$trace"

step "libCinelet shows a video in an AWT window (2 s, then a screenshot)"
ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=0x2060c0:s=320x240:r=25:d=3" \
    -f lavfi -i "sine=f=440:d=3" -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest \
    "$tour/video.mp4"
MELOTRAX_PLAY_LOG=$tour/video.log MELOTRAX_PLAY_COMMAND=video \
    MELOTRAX_DEMO_SCREENSHOT=$tour/video.png "$here/run-play.sh" "$build" "$tour/video.mp4" \
    2>>"$trace"

step "libPagelet shows a page from a local server (navigations approved by the host)"
mkdir -p "$tour/site"
printf '%s\n' '<html><body style="background:#2a9d3a"><h1>Hello from the tour</h1>' \
    '<a href="/other.html">a link</a></body></html>' >"$tour/site/index.html"
# The log is there before the server starts: the loop below may read it first.
: >"$tour/site.log"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$tour/site" >>"$tour/site.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
port=""
deadline=$((SECONDS + 60))  # however slowly a busy machine starts it
while [ -z "$port" ] && [ "$SECONDS" -lt "$deadline" ]; do
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$tour/site.log" | head -n 1)
    [ -n "$port" ] || sleep 0.05
done
demo browse "http://127.0.0.1:$port/index.html" --screenshot "$tour/page.png" 2>>"$trace"
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null || true  # ended by the signal
trap - EXIT
rm -rf "$tour/site" "$tour/site.log"

step "What the tour wrote (read back by ffprobe)"
while IFS= read -r file; do
    case "$file" in
        *.bin) what="raw CD audio, $(($(stat -c %s "$file") / 2352)) blocks of 2352 bytes" ;;
        *.cue | *.log) what="text" ;;
        *.png) what="screenshot, $(ffprobe -v error -show_entries stream=width,height -of csv=p=0:s=x "$file")" ;;
        *) what=$(ffprobe -v error -show_entries format=format_name,duration:stream=codec_name \
            -of default=noprint_wrappers=1:nokey=1 "$file" | paste -sd ' ') ;;
    esac
    printf '  %-34s %9d bytes  %s\n' "${file#"$tour"/}" "$(stat -c %s "$file")" "$what"
done < <(find "$tour" -type f | sort)

step "The libraries"
demo
