#!/usr/bin/env bash
# Fresh Debian 12 machine to the player running on our generated demo video with comments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=build bash scripts/build.sh
bash tools/make-demo.sh build/media
# The demo's NG list beside the player, so its NG users and words are hidden (about 17-19 s).
cp build/media/NGword.ini build/NGword.ini
exec build/telvo build/media/demo.mp4
