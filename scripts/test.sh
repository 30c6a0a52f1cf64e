#!/usr/bin/env bash
# Fresh Debian 12 machine to passing tests: installs packages, builds, makes the test media,
# runs every test (GUI ones under Xvfb), then the headless core again under ASan/UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

BUILD_DIR=build bash scripts/build.sh
bash tools/make-demo.sh build/media

# The .deb: built, checked, installed, tried on the demo and removed again.
BUILD_DIR=build bash scripts/test-package.sh

# No sound card here or in CI: audio goes to a fake sink that still keeps time.
export TELVO_AUDIO_SINK=${TELVO_AUDIO_SINK:-fakesink}

echo "== sanitizer leg: headless core with -fsanitize=address,undefined"
BUILD_DIR=build-asan bash scripts/build.sh -DTELVO_GUI=OFF -DTELVO_SANITIZE=ON -DTELVO_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j 2

echo "== full suite"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build --output-on-failure -j 2

# The cheap fuzz targets replay their kept corpora, every input once without mutating (red only
# for a real fault). The SWF target's clang build of the whole engine takes too long for
# every run: bash scripts/fuzz.sh --ci swf
echo "== fuzz leg"
bash scripts/fuzz.sh --ci comments ngwords settings mail handoff
