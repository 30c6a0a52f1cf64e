#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a given time from its kept corpus.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 60 s, every target)
#   bash scripts/fuzz.sh --ci [TARGET...]           (what CI runs, see below)
# Targets are the folders of fuzz/: comments swf ngwords settings mail handoff.
# FUZZ_JOBS targets run side by side (default 2). New inputs collect in
# $FUZZ_BUILD_DIR/corpus/<target>; FUZZ_MERGE=1 afterwards minimises them into fuzz/<target>/corpus
# (commit that). A crash leaves its input in $FUZZ_BUILD_DIR/crashes/<target>/ and fails the run.
# FUZZ_ASAN=0 builds without AddressSanitizer (UBSan only, into build-fuzz-fast): several times
# as many runs a second for long runs; crashes and hangs are still found.
# --ci: a replay that cannot go red by chance. Each target runs every input of its kept corpus
# once, without mutating: libFuzzer's mutations depend on the order a directory lists its files
# and on measured run times, so a fixed seed does not make them repeat (a fresh clone once went
# red where the one before had passed). A red run is a real fault in a kept input, found again
# by the same command. Nothing is written into fuzz/. Fuzzing proper is the timed run above.
set -euo pipefail
cd "$(dirname "$0")/.."
ci=0
if [ "${1:-}" = --ci ]; then
  ci=1
  shift
  set -- 0 "$@"
fi
seconds=${1:-60}
shift || true
all=(comments swf ngwords settings mail handoff)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
asan=${FUZZ_ASAN:-1}
if [ "$asan" = 0 ]; then build_dir=${FUZZ_BUILD_DIR:-build-fuzz-fast}; else build_dir=${FUZZ_BUILD_DIR:-build-fuzz}; fi
jobs=${FUZZ_JOBS:-2}
# UBSan only prints by default and the run goes on: an overflow would pass as a clean run with
# no input kept. Halting turns it into a crash libFuzzer saves like any other.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# ASan holds freed memory back (its quarantine, 256 MB by default) to catch late uses. In one
# process over thousands of SWF inputs that each draw and decode, what it holds and the shadow
# behind it passed libFuzzer's 2 GB limit with no input at fault (1.3 GB after 113 inputs that
# took 160 MB at most without ASan). 64 MB is still far more than one input frees.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64}

binary_of() { case $1 in comments) echo comment_fuzz ;; *) echo "$1_fuzz" ;; esac; }

binaries=()
for t in "${targets[@]}"; do binaries+=("$(binary_of "$t")"); done
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DTELVO_FUZZ=ON -DTELVO_GUI=OFF \
  -DTELVO_TESTS=OFF -DTELVO_BENCH=OFF -DTELVO_FUZZ_ASAN="$([ "$asan" = 0 ] && echo OFF || echo ON)" >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target "${binaries[@]}"

if [ "$ci" = 1 ]; then
  status=0
  for t in "${targets[@]}"; do
    bin="$build_dir/fuzz/$(binary_of "$t")"
    crashes="$build_dir/crashes/$t"
    mkdir -p "$crashes"
    log="$build_dir/fuzz-ci-$t.log"
    start=$SECONDS
    # -timeout: one input running a minute is a hang, not a slow machine.
    if "$bin" -timeout=60 -rss_limit_mb=2048 -artifact_prefix="$crashes/" fuzz/"$t"/corpus/* \
      >"$log" 2>&1; then
      printf 'fuzz %-9s %s kept inputs replayed in %ss\n' "$t" "$(ls "fuzz/$t/corpus" | wc -l)" \
        "$((SECONDS - start))"
    else
      echo "fuzz $t: FAILED (see $log)"
      tail -40 "$log"
      status=1
    fi
  done
  exit "$status"
fi

run_one() {
  local t=$1 seconds=$2 build_dir=$3
  local bin work crashes dict=()
  bin="$build_dir/fuzz/$(binary_of "$t")"
  work="$build_dir/corpus/$t"
  crashes="$build_dir/crashes/$t"
  mkdir -p "$work" "$crashes"
  for d in fuzz/"$t"/*.dict; do [ -e "$d" ] && dict=(-dict="$d"); done
  local log="$build_dir/fuzz-$t.log" status=0
  # Feature threshold: libFuzzer's scheduler counts as rare every feature seen fewer than 255
  # times and scans that list for every feature of every run; with the SWF target's tens of
  # thousands of features the scan took over half of all time. Rare below 8 keeps the schedule
  # favouring inputs that reach rare code, at 2.5 to 3 times the runs a second.
  # Energy scaled by run time: the SWF corpus holds movies that fill the display list and take
  # tens of milliseconds a run, and the schedule kept choosing them; scaled, the same corpus runs
  # about six times as many inputs a second and finds new features at least as fast.
  "$bin" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -entropic_feature_frequency_threshold=8 -entropic_scale_per_exec_time=1 \
    -print_final_stats=1 -artifact_prefix="$crashes/" \
    "$work" "fuzz/$t/corpus" >"$log" 2>&1 ||
    status=$?
  local runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  printf 'fuzz %-9s %10s executions in %ss, %s, exit %s\n' "$t" "${runs:-?}" "$seconds" "${cov:-no coverage line}" "$status"
  if [ "$status" -ne 0 ]; then
    tail -40 "$log"
    return 1
  fi
  if [ "${FUZZ_MERGE:-0}" = 1 ]; then
    local merged="$build_dir/merged/$t"
    rm -rf "$merged" && mkdir -p "$merged"
    # Hand-written seeds keep their names; the rest is what adds coverage beyond them.
    for f in "fuzz/$t/corpus"/*; do
      [[ $(basename "$f") =~ ^[0-9a-f]{40}$ ]] || cp "$f" "$merged/"
    done
    "$bin" -merge=1 -rss_limit_mb=2048 "$merged" "fuzz/$t/corpus" "$work" >/dev/null 2>&1
    rm -f fuzz/"$t"/corpus/* && cp "$merged"/* "fuzz/$t/corpus/"
    echo "fuzz $t: kept corpus minimised to $(ls "fuzz/$t/corpus" | wc -l) inputs"
  fi
}
export -f run_one binary_of
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build_dir"
