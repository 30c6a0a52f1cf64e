#!/usr/bin/env bash
# Writes telvo's demo and test media into OUTDIR from ffmpeg's synthetic sources (nothing is
# downloaded): videos, a comment XML beside each, and an NG word file. Skips work already done.
#   tools/make-demo.sh OUTDIR [BUILD_DIR]
set -euo pipefail
out=${1:?usage: make-demo.sh OUTDIR [BUILD_DIR]}
here=$(cd "$(dirname "$0")" && pwd)
build=${2:-$(dirname "$out")}
mkdir -p "$out"

# Re-made only when this script or the comment generator changes.
stamp="$out/.stamp"
gen="$build/telvo-gen-comments"
want=$( (cat "$0"; if [ -x "$gen" ]; then sha1sum < "$gen"; fi) | sha1sum | cut -c1-40)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  echo "make-demo: $out is up to date"
  exit 0
fi

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# Pattern with moving parts and a clock, plus a tone; GOP of 30 frames so seeks stay quick.
video_src="testsrc2=size=640x360:rate=30:duration=30"
audio_src="sine=frequency=440:sample_rate=44100:duration=30"
ff -f lavfi -i "$video_src" -f lavfi -i "$audio_src" \
   -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 30 -c:a aac -b:a 96k \
   -movflags +faststart "$out/demo.mp4"
ff -i "$out/demo.mp4" -c copy "$out/demo.flv"
ff -f lavfi -i "$video_src" -f lavfi -i "$audio_src" \
   -c:v flv1 -q:v 5 -g 30 -c:a libmp3lame -b:a 96k -ar 44100 "$out/demo-flv1.flv"
ff -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=30" -f lavfi -i "$audio_src" \
   -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 30 -c:a aac -b:a 96k \
   -movflags +faststart "$out/demo-1080p.mp4"
# Audio only, for the backend's no-video path.
ff -f lavfi -i "$audio_src" -t 5 -c:a aac "$out/audio-only.mp4"

if [ -x "$gen" ]; then
  "$gen" demo "$out/demo.xml"
  for name in demo-flv1 demo-1080p; do cp "$out/demo.xml" "$out/$name.xml"; done
  "$gen" ngword "$out/NGword.ini"
else
  echo "make-demo: $gen not built; videos only" >&2
fi
echo "$want" > "$stamp"
echo "make-demo: wrote $out"
