#!/usr/bin/env bash
# The video view against gst-launch-1.0 playbin with the same video sink (gtksink) on a
# private X server and a private sound server:
#   first frame: ms from MSG_PLAY to the next frame on screen, and from load + play to the
#                first frame, against gst-launch-1.0 from its start to its first frame;
#   CPU per minute and dropped frames of a 1280x720 30 fps H.264 movie.
# usage: video.bench.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/melotrax-bench.XXXXXX)
pulse="$work/pulse" xvfb="$work/xvfb"
trap 'bash "$here/../tests/private-xvfb.sh" stop "$xvfb"; bash "$here/../tests/private-pulse.sh" stop "$pulse"; rm -rf "$work"' EXIT
bash "$here/../tests/private-pulse.sh" start "$pulse" >/dev/null
bash "$here/../tests/private-xvfb.sh" start "$xvfb" >/dev/null
export PULSE_SERVER="unix:$pulse/native" DISPLAY=":$(cat "$xvfb/display")"

javac -d "$work/classes" -cp "$build/java/host.jar" "$here/video/VideoBench.java"
bench() { java -Dawt.robot.gtk=false -Djava.library.path="$build/lib" -cp "$build/java/host.jar:$work/classes" VideoBench "$@"; }
ff() { ffmpeg -loglevel error -y "$@"; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

seconds=${BENCH_SECONDS:-30}
ff -f lavfi -i "color=c=red:s=320x240:r=30:d=3,drawbox=c=blue:t=fill:enable='eq(n,0)'" \
    -f lavfi -i sine=f=440:d=3 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -shortest "$work/first.mp4"
ff -f lavfi -i "testsrc2=s=1280x720:r=30:d=$seconds" -f lavfi -i "sine=f=440:d=$seconds" \
    -c:v libx264 -preset medium -pix_fmt yuv420p -c:a aac -shortest "$work/hd.mp4"

echo "first frame on screen, ms (median of 5; the same screen reads time both):"
: >"$work/first"
: >"$work/peer"
for _ in 1 2 3 4 5; do
    bench first "$work/first.mp4" 2>/dev/null >>"$work/first"
    bench peer "$work/first.mp4" 2>/dev/null >>"$work/peer"
done
play=$(cut -d' ' -f1 "$work/first" | median)
load=$(cut -d' ' -f2 "$work/first" | median)
peer=$(median <"$work/peer")
awk -v p="$play" -v l="$load" -v g="$peer" 'BEGIN {
    printf "  MSG_PLAY of a loaded movie %.1f   load + play %.1f   gst-launch-1.0 start %.1f\n", p, l, g
    printf "  ratio play/gst-launch %.2f   ratio load+play/gst-launch %.2f\n", p / g, l / g }'

echo "1280x720 30 fps H.264, $seconds s: CPU seconds per minute and frames dropped at the sink:"
frames() { grep -aoE '<gtksink[0-9]*>.*rendered: [0-9]+, dropped: [0-9]+' | tail -1 | sed -E 's/.*rendered: ([0-9]+), dropped: ([0-9]+)/\1 \2/'; }
GST_DEBUG=basesink:5 bench cpu "$work/hd.mp4" 2>"$work/ours.log" >"$work/ours"
read -r ours_cpu ours_wall <"$work/ours"
read -r ours_rendered ours_dropped < <(frames <"$work/ours.log")
peer_cpu=$( { GST_DEBUG=basesink:5 /usr/bin/time -f "CPU %U %S" gst-launch-1.0 -q playbin \
    uri="file://$work/hd.mp4" video-sink=gtksink audio-sink=pulsesink >/dev/null; } 2>"$work/peer.log"; \
    grep -a '^CPU ' "$work/peer.log" | awk '{print $2 + $3}')
read -r peer_rendered peer_dropped < <(frames <"$work/peer.log")
awk -v o="$ours_cpu" -v p="$peer_cpu" -v s="$seconds" -v w="$ours_wall" \
    -v or="$ours_rendered" -v od="$ours_dropped" -v pr="$peer_rendered" -v pd="$peer_dropped" 'BEGIN {
    printf "  view %.2f   gst-launch-1.0 %.2f   ratio view/gst-launch %.2f   (view wall %.1f s)\n", o * 60 / s, p * 60 / s, o / p, w
    printf "  dropped: view %d of %d   gst-launch-1.0 %d of %d\n", od, or + od, pd, pr + pd }'
