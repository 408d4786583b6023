#!/usr/bin/env bash
# libCinelet's audio player against gst-launch-1.0 playbin with the same sink (pulsesink),
# on the same private sound server and the same files:
#   start latency, ms from MSG_PLAY to the first sound at the sink, for a file and an http: URL
#   (and from the load request to the first sound), vs gst-launch-1.0 from its start;
#   first sound after play on a prerolled movie vs libSonelle's player and a bare prerolled playbin
#   (on the same file, and on a copy whose encoder tag is named as GStreamer's parser reads it),
#   and both played 1 s after they prerolled;
#   CPU per minute of MP3 playback vs gst-launch-1.0 and vs libSonelle's player;
#   then the first sound again with a private PipeWire as the server.
# usage: qtplayer.bench.sh <build-dir>
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d /tmp/melotrax-bench.XXXXXX)
pulse="$work/pulse" pipewire="$work/pipewire" xvfb="$work/xvfb"
trap 'bash "$here/../tests/private-pulse.sh" stop "$pulse"; bash "$here/../tests/private-pipewire.sh" stop "$pipewire"
      bash "$here/../tests/private-xvfb.sh" stop "$xvfb"; rm -rf "$work"' EXIT
bash "$here/../tests/private-pulse.sh" start "$pulse" >/dev/null
bash "$here/../tests/private-xvfb.sh" start "$xvfb" >/dev/null  # the main thread runs the loads
export PULSE_SERVER="unix:$pulse/native" DISPLAY=":$(cat "$xvfb/display")"

javac -d "$work/classes" -cp "$build/java/host.jar" "$here/qtplayer/QtPlayerBench.java" "$here/common/FirstSound.java"
run() { java -Djava.library.path="$build/lib" -cp "$build/java/host.jar:$work/classes" QtPlayerBench "$@" 2>/dev/null; }
ff() { ffmpeg -loglevel error -y "$@"; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a/b}'; }

seconds=${BENCH_SECONDS:-20}
ff -f lavfi -i "sine=f=1000:d=2" -ac 2 -b:a 192k "$work/tone.mp3"
# FFmpeg names itself in the MP3's encoder tag; GStreamer's parser reads the encoder's delay
# only under LAME's name. The copy differs in those four bytes (the tag's, after the ID3 tag's).
cp "$work/tone.mp3" "$work/tone-lame.mp3"
at=$(grep -obUaE 'Lav[cf][0-9]+\.[0-9]+' "$work/tone.mp3" | tail -1 | cut -d: -f1)
printf LAME | dd of="$work/tone-lame.mp3" bs=1 seek="$at" conv=notrunc status=none
ff -f lavfi -i "anoisesrc=d=$seconds:c=pink:a=0.3" -ac 2 -ar 44100 -b:a 192k "$work/music.mp3"

# first_sound SERVER: five rounds of "firstsound" on the server PULSE_SERVER names.
first_sound() {
    echo "first sound on $1, ms from play on a prerolled (or open) item to the first sound at the null sink (median of 5):"
    for _ in 1 2 3 4 5; do
        run firstsound "$work/tone.mp3" "$build/bench/bare_playbin" "$work/tone-lame.mp3"
    done >"$work/first"
    local ours sonelle bare lame waited barewaited
    ours=$(cut -d' ' -f1 "$work/first" | median)
    sonelle=$(cut -d' ' -f2 "$work/first" | median)
    bare=$(cut -d' ' -f3 "$work/first" | median)
    lame=$(cut -d' ' -f4 "$work/first" | median)
    waited=$(cut -d' ' -f5 "$work/first" | median)
    barewaited=$(cut -d' ' -f6 "$work/first" | median)
    awk -v o="$ours" -v s="$sonelle" -v b="$bare" -v l="$lame" -v w="$waited" -v bw="$barewaited" 'BEGIN {
        printf "  audio player MSG_PLAY %.1f   libSonelle player %.1f   bare playbin PLAYING %.1f (LAME-named tag %.1f)   player-libSonelle %+.1f   ratio player/bare playbin %.2f\n",
               o, s, b, l, o - s, o / b
        printf "  played 1 s after the load: audio player %.1f   bare playbin (LAME-named tag) %.1f\n", w, bw }'
}

echo "start latency, ms to the first sound at the null sink (median of 5):"
for _ in 1 2 3 4 5; do run peer "$work/tone.mp3"; done >"$work/peer"
peer=$(median <"$work/peer")
for kind in start starturl; do
    for _ in 1 2 3 4 5; do run "$kind" "$work/tone.mp3"; done >"$work/$kind"
    play=$(cut -d' ' -f1 "$work/$kind" | median)
    both=$(cut -d' ' -f2 "$work/$kind" | median)
    label=$([ "$kind" = start ] && echo "file" || echo "http:")
    echo "  $label  from MSG_PLAY $play   from the load $both   gst-launch-1.0 from its start $peer" \
         "  ratio MSG_PLAY/gst-launch $(ratio "$play" "$peer")   load+play/gst-launch $(ratio "$both" "$peer")"
done

first_sound "PulseAudio"

echo "CPU seconds per minute of MP3 playback ($seconds s file, scaled):"
cpu_of() { /usr/bin/time -f %U+%S "$@" 2>&1 >/dev/null | tail -1 | bc; }
ours=$(run cpu "$work/music.mp3")
sonelle=$(run cpusonelle "$work/music.mp3")
gst=$(cpu_of gst-launch-1.0 -q playbin "uri=file://$work/music.mp3" audio-sink=pulsesink video-sink=fakesink)
awk -v o="$ours" -v g="$gst" -v s="$sonelle" -v k="$(awk -v s="$seconds" 'BEGIN {print 60 / s}')" 'BEGIN {
    printf "  audio player %.2f   gst-launch-1.0 %.2f   libSonelle player %.2f   ratio player/gst-launch %.2f   player/libSonelle %.2f\n",
           o*k, g*k, s*k, o/g, o/s }'

bash "$here/../tests/private-pulse.sh" stop "$pulse"
bash "$here/../tests/private-pipewire.sh" start "$pipewire" >/dev/null
export PULSE_SERVER="unix:$pipewire/pulse/native"
first_sound "PipeWire (its pulse server; the quantum the private setup sets: 2048 frames, 46 ms)"
