#!/usr/bin/env bash
# Whole-process comment loading against its yardstick, in one run: telvo-render (read, NG,
# measure, lay out, PNG of the picture) on generated files of 100k, 350k and 1.2M chats (about
# 16, 57 and 200 MB; the player reads at most 256 MiB and 1.5M) against bench_bare_expat, expat
# alone with empty handlers on the same file, paired A B A B by farm-bench. Prints the medians
# and the ratios. CHATS (e.g. "100000 350000") picks the sizes.
# A first call times the floor under every ratio: a file of one chat. Given an older
# telvo-render (OLD_RENDER, e.g. main's before a change), each size also gets a second paired
# call: the old binary against the same expat yardstick.
# Run: bash bench/comments/load-vs-expat.sh [BUILD_DIR] [RUNS] [OLD_RENDER]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-7}
old=${3:-}
[ -z "$old" ] || [ -x "$old" ] || { echo "OLD_RENDER $old is not an executable" >&2; exit 2; }
for tool in "$build/telvo-render" "$build/telvo-gen-comments" "$build/bench/bench_bare_expat"; do
  [ -x "$tool" ] || { echo "missing $tool (build it first)" >&2; exit 2; }
done
command -v farm-bench >/dev/null || { echo "farm-bench is needed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The floor under every ratio: start-up, fonts, one comment measured and the PNG written.
one="$work/one.xml"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<packet><chat vpos="0">one</chat></packet>\n' >"$one"
echo "== start-up: 1 chat; load: $(cut -d' ' -f1-3 /proc/loadavg)"
farm-bench -n "$runs" --vs "$build/bench/bench_bare_expat $one" -- \
  "$build/telvo-render" "$one" 640 360 0 "$work/out.png" |
  grep -E '^(A|B) (cpu|wall) s|^(A|B) peak|exit'

for chats in ${CHATS:-100000 350000 1200000}; do
  file="$work/big-$chats.xml"
  rm -f "$work"/big-*.xml  # one file at a time: the largest is 200 MB
  "$build/telvo-gen-comments" big "$chats" "$file" >/dev/null
  echo "== $chats chats, $(($(stat -c %s "$file") / 1024)) KiB; load: $(cut -d' ' -f1-3 /proc/loadavg)"
  for render in "$build/telvo-render" ${old:+"$old"}; do
    echo "-- A: $render"
    farm-bench -n "$runs" --timeout 600 --vs "$build/bench/bench_bare_expat $file" -- \
      "$render" "$file" 640 360 0 "$work/out.png" |
      grep -E '^(A|B) (cpu|wall) s|^(A|B) peak|^A/B (cpu|wall)|exit'
  done
done
