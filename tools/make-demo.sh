#!/usr/bin/env bash
# Writes telvo's demo and test media into OUTDIR from ffmpeg's synthetic sources (nothing is
# downloaded): videos, a comment XML beside each, an NG word file, and a 100k-comment file with
# its NG file for the load benchmark. Skips work already done.
#   tools/make-demo.sh OUTDIR [BUILD_DIR]
set -euo pipefail
out=${1:?usage: make-demo.sh OUTDIR [BUILD_DIR]}
build=${2:-$(dirname "$out")}
mkdir -p "$out"
gen="$build/telvo-gen-comments"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

make_videos() {
  # Pattern with moving parts and a clock, plus a tone; GOP of 30 frames so seeks stay quick.
  local video_src="testsrc2=size=640x360:rate=30:duration=30"
  local audio_src="sine=frequency=440:sample_rate=44100:duration=30"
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
}

make_comments() {
  # demo.mp4 and demo.flv share demo.xml; the other videos get a copy of it.
  "$gen" demo "$out/demo.xml"
  for name in demo-flv1 demo-1080p; do cp "$out/demo.xml" "$out/$name.xml"; done
  "$gen" ngword "$out/NGword.ini"
  "$gen" big 100000 "$out/big-100k.xml" --ngwords 50 "$out/big-100k-NGword.ini"
}

# A part is re-made only when its commands (or, for comments, the generator) change; the stamp
# is written after the part succeeded, so an interrupted run is redone.
stamp_of() { (declare -f "$1"; if [ "$1" = make_comments ]; then sha1sum < "$gen"; fi) | sha1sum | cut -c1-40; }
run_part() {
  local part=$1 stamp="$out/.$1.stamp" want
  want=$(stamp_of "$part")
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then return; fi
  "$part"
  echo "$want" > "$stamp"
}

rm -f "$out/.stamp"  # left by older versions of this script
run_part make_videos
if [ -x "$gen" ]; then
  run_part make_comments
else
  echo "make-demo: $gen not built; videos only" >&2
fi
echo "make-demo: $out is ready"
