#!/usr/bin/env bash
# Test videos, made by ffmpeg into <dir>:
#   colours.mp4 / colours.webm  320x240 (4:3), 30 fps: red 0-1 s, lime 1-2 s, blue 2-3 s,
#                               with a 440 Hz tone; H.264 + AAC in MPEG-4, VP9 + Opus in WebM
#   long.mp4                    59.9 s, 160x120, grey, with a tone (times and seeking)
#   quadrants.mp4               320x240, 60 s at 5 fps, no sound: red, lime / blue, yellow
#                               quadrants (where the picture sits and how large it is)
set -eu
dir=$1
mkdir -p "$dir"
colours="color=c=red:s=320x240:r=30:d=1[a];color=c=lime:s=320x240:r=30:d=1[b];"
colours+="color=c=blue:s=320x240:r=30:d=1[c];[a][b][c]concat=n=3:v=1:a=0,format=yuv420p[v]"
make() {
    local out=$1
    shift
    [ -s "$dir/$out" ] && return 0
    ffmpeg -loglevel error -y "$@" "$dir/$out.tmp.${out##*.}"
    mv "$dir/$out.tmp.${out##*.}" "$dir/$out"
}
make colours.mp4 -filter_complex "$colours" -f lavfi -i sine=f=440:d=3 -map '[v]' -map 0:a \
    -c:v libx264 -preset veryfast -g 15 -c:a aac -shortest
make colours.webm -filter_complex "$colours" -f lavfi -i sine=f=440:d=3 -map '[v]' -map 0:a \
    -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 15 -c:a libopus -shortest
make long.mp4 -f lavfi -i color=c=gray:s=160x120:r=10:d=59.9 -f lavfi -i sine=f=440:d=59.9 \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -t 59.9
quadrants="color=c=red:s=160x120:r=5:d=60[a];color=c=lime:s=160x120:r=5:d=60[b];"
quadrants+="color=c=blue:s=160x120:r=5:d=60[c];color=c=yellow:s=160x120:r=5:d=60[d];"
quadrants+="[a][b]hstack[top];[c][d]hstack[bottom];[top][bottom]vstack,format=yuv420p[v]"
make quadrants.mp4 -filter_complex "$quadrants" -map '[v]' -c:v libx264 -preset veryfast -g 50
