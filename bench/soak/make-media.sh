#!/usr/bin/env bash
# Writes the two soak videos and their comments into OUTDIR from ffmpeg's synthetic sources:
# soak720.mp4 (1280x720 30 fps H.264 + AAC, 10 minutes, 20,000 comments) and soakswf.swf
# (480x360 15 fps FLV1 video with MP3 stream sound, 3 minutes, 2,000 comments).
#   bench/soak/make-media.sh OUTDIR [BUILD_DIR]
set -euo pipefail
out=${1:?usage: make-media.sh OUTDIR [BUILD_DIR]}
build=${2:-build}
gen="$build/telvo-gen-comments"
[ -x "$gen" ] || { echo "make-media.sh: $gen not built" >&2; exit 1; }
mkdir -p "$out"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
tone() { echo "sine=frequency=440:sample_rate=44100:duration=$1"; }
ff -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=600" -f lavfi -i "$(tone 600)" \
   -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 30 -c:a aac -b:a 96k \
   -movflags +faststart "$out/soak720.mp4"
ff -f lavfi -i "testsrc2=size=480x360:rate=15:duration=180" -f lavfi -i "$(tone 180)" \
   -c:v flv1 -q:v 5 -g 15 -c:a libmp3lame -b:a 96k -ar 44100 -f swf "$out/soakswf.swf"
"$gen" big 20000 "$out/soak720.xml" --minutes 10
"$gen" big 2000 "$out/soakswf.xml" --minutes 3
echo "make-media.sh: $out is ready"
