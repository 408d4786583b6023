#!/usr/bin/env bash
# Seed corpora for the fuzzers: small files of every format the audio services read, and
# stream-description texts and CUE sheets. usage: make-seeds.sh <dir> [vbri-fixture]
# (fills <dir>/audio, text, cue; with the fixture tool, an MP3 with a VBRI header too)
set -euo pipefail
dir=$1
mkdir -p "$dir/audio" "$dir/text" "$dir/cue"
gen() {  # gen <name> <ffmpeg output options...>
    local name=$1
    shift
    ffmpeg -loglevel error -y -f lavfi -i "sine=f=440:d=0.08:r=44100" -ac 2 "$@" "$dir/audio/$name"
}
gen s16.wav -c:a pcm_s16le
gen u8.wav -c:a pcm_u8 -ac 1
gen s24.wav -c:a pcm_s24le
gen f32.wav -c:a pcm_f32le -ar 48000
gen s16.aiff -c:a pcm_s16be
gen s16.aifc -c:a pcm_s16le -f aiff
gen mono.mp3 -ac 1 -c:a libmp3lame -b:a 32k
gen stereo.mp3 -c:a libmp3lame -b:a 64k
gen aac.adts -c:a aac -b:a 64k -f adts
gen aac.m4a -c:a aac -b:a 64k
gen alac.m4a -c:a alac
gen flac.flac -c:a flac
gen vorbis.ogg -c:a libvorbis -ar 44100
gen opus.opus -c:a libopus -ar 48000
# Ogg of several pages (20 ms each), which opens from its page headers.
gen pages.ogg -c:a libvorbis -ar 44100 -page_duration 20000
gen pages.opus -c:a libopus -ar 48000 -page_duration 20000
gen caf.caf -c:a pcm_s16le
gen alac.caf -c:a alac
gen vbr.mp3 -c:a libmp3lame -q:a 4
[[ $# -lt 2 ]] || "$2" "$dir/audio/vbr.mp3" "$dir/audio/vbri.mp3"
gen au.au -c:a pcm_s16be
printf 'BEI16' >"$dir/text/bei16"
printf 'LEF32@48000' >"$dir/text/lef32"
printf -- '-UI8/c#1' >"$dir/text/ui8"
printf 'aac @44100#1024\0mp4f' >"$dir/text/aac"
printf 'alac\0\\x41IFF' >"$dir/text/hexcode"
printf 'I24@96000/2\0adts' >"$dir/text/i24"
printf 'TITLE "Caf\xc3\xa9 Society"\nFILE "a.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n' >"$dir/cue/audio"
printf '\xef\xbb\xbfREM LOCKED\r\nFILE "b.bin" BINARY\r\n  TRACK 01 MODE1/2352\r\n  TRACK 02 AUDIO\r\n' >"$dir/cue/mixed"
printf 'PERFORMER "X"\nTITLE Unquoted title here  \nFILE "c.bin" BINARY\n  TRACK 1 CDG\n  TITLE "t"\n  TRACK 99 AUDIO\n' >"$dir/cue/unquoted"
printf 'FILE "d.bin" BINARY\n  TRACK 01 AUDIO extra\n' >"$dir/cue/bad-track"
