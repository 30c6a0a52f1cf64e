#!/usr/bin/env bash
# Draws a telvo-soak CSV as a PNG: resident memory, threads and open files, picture paints per
# second and late paints, each against minutes of play; a dashed line marks the end of the
# warm-up when its length is given. A run with --malloc-probe adds the live heap and the free
# space the allocator keeps to the memory panel. Needs gnuplot (scripts/install-deps.sh).
#   bench/soak/plot.sh SOAK.csv OUT.png [TITLE] [WARMUP_SECONDS]
set -euo pipefail
csv=${1:?usage: plot.sh SOAK.csv OUT.png [TITLE] [WARMUP_SECONDS]}
png=${2:?usage: plot.sh SOAK.csv OUT.png [TITLE] [WARMUP_SECONDS]}
title=${3:-telvo-soak}
warmup=${4:-}
[ -r "$csv" ] || { echo "plot.sh: cannot read $csv" >&2; exit 1; }
malloc_lines=
if head -1 "$csv" | grep -q live_kib && cut -d, -f8 "$csv" | grep -q '[0-9]'; then
  malloc_lines=", '' every ::1 using (\$1/60):(\$8/1024) with linespoints pt 5 ps 0.4 title 'live heap (malloc)', '' every ::1 using (\$1/60):(\$9/1024) with linespoints pt 4 ps 0.4 title 'kept free by malloc'"
fi
gnuplot <<PLOT
set datafile separator ','
set terminal pngcairo size 1200,1000 font 'sans,10'
set output '$png'
set multiplot layout 3,1 title '${title//\'/}'
set grid
set key top left opaque
$( [ -n "$warmup" ] && echo "set arrow from first $warmup/60.0, graph 0 to first $warmup/60.0, graph 1 nohead dashtype 2 lc rgb 'gray40'" )
set xlabel 'minutes'
set ylabel 'MiB'
set yrange [0:*]
plot '$csv' every ::1 using (\$1/60):(\$2/1024) with linespoints pt 7 ps 0.5 title 'resident memory'$malloc_lines
set ylabel 'count'
set yrange [0:*]
plot '$csv' every ::1 using (\$1/60):3 with steps lw 2 title 'threads', \
     '' every ::1 using (\$1/60):4 with steps lw 2 title 'open files'
set ylabel 'paints/s'
set y2label 'late paints per sample'
set y2tics
plot '$csv' every ::1 using (\$1/60):5 with linespoints pt 7 ps 0.5 title 'picture paints/s', \
     '' every ::1 using (\$1/60):6 axes x1y2 with impulses lw 3 title 'late paints (gap over the limit)'
unset multiplot
PLOT
echo "plot.sh: wrote $png"
