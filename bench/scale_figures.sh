#!/usr/bin/env bash
# The schedules' scale figures of an earlier revision and of this checkout,
# one after the other in one run: a save of a day at 0, 1,000, 10,000 and
# 100,000 lines and a whole load of the store (bench_schedule_scale, the same
# source built on both), and an import through `veltra-cal --import-ics` of
# 1,000, 10,000 and 100,000 events of another program, into an empty data
# folder and into one of 10,000 lines. Figures only, never a verdict.
#
#   bench/scale_figures.sh REV          REV (built in build/compare-REV) against this checkout
#   SIZES="1000 10000" bench/scale_figures.sh REV     fewer import sizes
#   LIMIT=300 ...                       seconds an import may take before it is cut
#
# Scratch folders go under build/scale-figures (on disk, so that the syncs to
# the disk count as they do for a user). Not part of ctest.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:?usage: bench/scale_figures.sh REV}
sizes=${SIZES:-1000 10000 100000}
limit=${LIMIT:-300}
. "$here/scripts/lib/build.sh"

short=$(git -C "$here" rev-parse --short "$rev")
old="$here/build/compare-$short"
if [ ! -d "$old/src" ]; then
  mkdir -p "$old"
  git -C "$here" worktree add --detach "$old/src" "$short" >/dev/null
fi
# The benchmark's source is this checkout's; it uses only calls both have.
cp "$here/bench/bench_schedule_scale.cpp" "$here/bench/schedule_scale.cmake" "$old/src/bench/"
(cd "$old/src" && here="$old/src" && build_preset release bench_schedule_scale veltra-cal >/dev/null)
build_preset release bench_schedule_scale veltra-cal >/dev/null
old_bin="$old/src/build/release/bin"
new_bin="$build/bin"

scratch="$here/build/scale-figures"
rm -rf "$scratch"
mkdir -p "$scratch"

# calendar FILE EVENTS NAME: all-day events of another program, spread over the
# 700 days after today (the old import's window), several a day when many.
calendar() {
  /usr/bin/python3 - "$1" "$2" "$3" <<'PY'
import datetime, sys
path, n, name = sys.argv[1], int(sys.argv[2]), sys.argv[3]
today = datetime.date.today()
with open(path, "w", newline="") as f:
    f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//scale figures//EN\r\n")
    for i in range(n):
        day = today + datetime.timedelta(days=1 + i % 700)
        f.write(f"BEGIN:VEVENT\r\nUID:{name}{i}@scale\r\nDTSTAMP:20260101T000000Z\r\n"
                f"DTSTART;VALUE=DATE:{day:%Y%m%d}\r\nSUMMARY:{name} {i}\r\nEND:VEVENT\r\n")
    f.write("END:VCALENDAR\r\n")
PY
}

# import BIN HOME FILE: the seconds veltra-cal took, or ">LIMIT".
import() {
  local start end
  start=$(date +%s.%N)
  if ! HOME="$2" XDG_CONFIG_HOME= timeout "$limit" "$1/veltra-cal" --import-ics "$3" >/dev/null 2>&1; then
    echo ">$limit"
    return
  fi
  end=$(date +%s.%N)
  echo "$end - $start" | bc | sed 's/^\./0./'
}

for n in $sizes; do
  calendar "$scratch/events-$n.ics" "$n" event
done
calendar "$scratch/base.ics" 10000 base

for which in old new; do
  if [ "$which" = old ]; then bin=$old_bin; else bin=$new_bin; fi
  echo "=== $which ($([ "$which" = old ] && echo "$short" || git -C "$here" rev-parse --short HEAD))"
  TMPDIR="$scratch" "$bin/bench_schedule_scale" --benchmark_min_time=0.5 2>/dev/null | grep '^BM_'
  for n in $sizes; do
    home="$scratch/$which-empty-$n"
    mkdir -p "$home"
    echo "import of $n events into an empty folder: $(import "$bin" "$home" "$scratch/events-$n.ics") s"
    home="$scratch/$which-full-$n"
    mkdir -p "$home"
    import "$bin" "$home" "$scratch/base.ics" >/dev/null
    echo "import of $n events into a folder of 10,000 lines: $(import "$bin" "$home" "$scratch/events-$n.ics") s"
    rm -rf "$scratch/$which-empty-$n" "$scratch/$which-full-$n"
  done
done
