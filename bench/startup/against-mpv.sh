#!/usr/bin/env bash
# telvo against mpv, in paired alternating runs on a private X server (Xvfb):
#   start-up: from starting `telvo demo.mp4` to its first painted picture (comments loaded),
#             against `mpv demo.mp4` to its first frame (mpv plain, software X11 output)
#   memory:   resident memory after 30 s of playing demo-1080p.mp4 with its comments (bursts of
#             about 200 on the picture), against mpv playing the same file; mpv shows the same
#             comments as subtitles when bench_ui_playback has written them
#             (<build>/bench/demo-1080p-comments.ass), else plays plain
# Installs mpv when missing (a bench-only need, not in scripts/install-deps.sh); makes the demo
# media when missing. Prints each pair and the medians, and the 1-minute load average.
#   bash bench/startup/against-mpv.sh [BUILD_DIR] [STARTUP_PAIRS] [MEMORY_PAIRS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
startup_pairs=${2:-10}
memory_pairs=${3:-3}
tool="$build/bench/telvo-first-picture"
[ -x "$tool" ] && [ -x "$build/telvo" ] || {
  echo "build telvo and telvo-first-picture first (scripts/build.sh)" >&2
  exit 1
}
command -v mpv >/dev/null || {
  if [ "$(id -u)" = 0 ]; then apt-get install -y mpv; else sudo apt-get install -y mpv; fi
}
[ -f "$build/media/demo-1080p.mp4" ] || bash tools/make-demo.sh "$build/media" "$build"

# telvo's player lock, socket and settings stay in a folder of this run, so a telvo already
# running on the machine is not handed the file; the sound goes to a clocked fake sink, as
# mpv's goes nowhere.
runtime=$(mktemp -d)
# telvo keeps its settings beside the program: it runs as a copy (a hard link beside the build,
# with the skin and the translations) in a folder of its own, so the settings file in the build
# folder (which may hold another size) plays no part. One unmeasured first start there leaves the
# settings a user has after one run at the default size (the picture 1:1, as mpv shows it, and
# the window's place); each measured run starts from that same file.
program=$(mktemp -d "$build/bench/startup-program.XXXXXX")
trap 'rm -rf "$runtime" "$program"' EXIT
ln "$build/telvo" "$program/telvo" 2>/dev/null || cp "$build/telvo" "$program/telvo"
ln -s "$build/skin" "$program/skin"
[ -d "$build/locale" ] && ln -s "$build/locale" "$program/locale"
export XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$runtime" TELVO_AUDIO_SINK=fakesink
mpv_args=(--no-config --vo=x11 --ao=null --hwdec=no --osc=no --really-quiet)
ass="$build/bench/demo-1080p-comments.ass"
memory_subs=()
[ -f "$ass" ] && memory_subs=("--sub-file=$ass")

run_pairs() {  # NAME PAIRS FIELD TOOL-ARGS... ; telvo's and mpv's command lines come from arrays
  local name=$1 pairs=$2 field=$3
  shift 3
  for ((i = 1; i <= pairs; i++)); do
    cp "$program/settled.ini" "$program/telvo.ini"
    t=$("$tool" "$@" -- "${telvo_cmd[@]}" | sed -n "s/.*$field=\([0-9.]*\).*/\1/p")
    m=$("$tool" "$@" -- "${mpv_cmd[@]}" | sed -n "s/.*$field=\([0-9.]*\).*/\1/p")
    echo "$name pair $i: telvo $t mpv $m"
  done
}

summary() {  # reads "NAME pair i: telvo T mpv M" lines
  python3 -c '
import statistics, sys
rows = [line.split() for line in sys.stdin if " pair " in line]
for name in dict.fromkeys(r[0] for r in rows):
    # A run that measured nothing leaves its value empty: only whole pairs count.
    whole = [r for r in rows if r[0] == name and len(r) == 7]
    if not whole:
        print(f"{name}: no whole pair measured")
        continue
    t = [float(r[4]) for r in whole]
    m = [float(r[6]) for r in whole]
    ratios = [a / b for a, b in zip(t, m)]
    print(f"{name}: telvo median {statistics.median(t):.1f}, mpv median {statistics.median(m):.1f},"
          f" telvo/mpv per pair: median {statistics.median(ratios):.2f}"
          f" (min {min(ratios):.2f}, max {max(ratios):.2f}), {len(t)} pairs")
'
}

xvfb-run -a -s "-screen 0 2048x1280x24" bash -c "$(declare -p tool build program mpv_args \
  memory_subs startup_pairs memory_pairs; declare -f run_pairs); set -e
echo \"load average at start: \$(cut -d' ' -f1 /proc/loadavg)\"
telvo_cmd=(\"\$program/telvo\" \"\$build/media/demo.mp4\")
\"\$tool\" -- \"\${telvo_cmd[@]}\" >/dev/null
cp \"\$program/telvo.ini\" \"\$program/settled.ini\"
mpv_cmd=(mpv \"\${mpv_args[@]}\" \"\$build/media/demo.mp4\")
run_pairs startup_ms \"\$startup_pairs\" first_picture_ms
telvo_cmd=(\"\$program/telvo\" \"\$build/media/demo-1080p.mp4\")
mpv_cmd=(mpv \"\${mpv_args[@]}\" \"\${memory_subs[@]}\" \"\$build/media/demo-1080p.mp4\")
run_pairs rss_mib \"\$memory_pairs\" rss_mib --rss-after 29
echo \"load average at end: \$(cut -d' ' -f1 /proc/loadavg)\"" | tee "$runtime/runs.txt"
summary <"$runtime/runs.txt"
[ ${#memory_subs[@]} -gt 0 ] && echo "mpv showed the comments as subtitles ($ass)" ||
  echo "mpv played without the comments (run bench_ui_playback once to write them)"
