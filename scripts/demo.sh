#!/usr/bin/env bash
# Fresh Debian 12 machine to the player running on our generated demo video with comments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=build bash scripts/build.sh
bash tools/make-demo.sh build/media
if [ -x build/telvo ]; then
  exec build/telvo build/media/demo.mp4
fi
# Until the window exists, show what the comment engine makes of the demo at 10 s.
exec build/telvo-layout build/media/demo.xml 640 360 10000
