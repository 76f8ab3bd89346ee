#!/usr/bin/env bash
# The speed figures the README quotes, taken from the Google Benchmark
# targets of a Release build: the almanac's first call of a year and within
# a year, and painting twelve month grids. The figures depend on the machine
# and its load; nothing here fails on a slow one.
#
#   bench/speed_figures.sh        builds build/release (preset release) and measures
#   BENCH_DIR=/path/bin bench/speed_figures.sh   measures the benchmarks found there
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bin=${BENCH_DIR:-}
if [ -z "$bin" ]; then
  . "$here/scripts/lib/build.sh"
  build_preset release bench_almanac bench_paint
  bin="$build/bin"
fi

# CPU time is the figure: on a busy machine the wall time adds other work.
"$bin/bench_almanac" --benchmark_filter='BM_RokuyoDll' --benchmark_min_time=0.2
QT_QPA_PLATFORM=offscreen "$bin/bench_paint" --benchmark_filter='BM_PaintTwelveGrids$' --benchmark_min_time=0.5
