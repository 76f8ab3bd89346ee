#!/usr/bin/env bash
# The idle, start, quit and speed figures of an earlier revision and of this
# checkout, taken one after the other in one run, so that both meet the same
# machine in the same state: the way a change's figures are stated.
#
#   bench/compare_revisions.sh REV              REV (built in build/compare-REV) against this checkout
#   ROUNDS=2 DURATION=60 SETTLE=10 ...          rounds of old and new in turn (defaults)
#
# Builds REV's release preset in a worktree of its own (left in place for the
# next comparison) and this checkout's in build/release. Not part of ctest.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:?usage: bench/compare_revisions.sh REV}
rounds=${ROUNDS:-2}
. "$here/scripts/lib/build.sh"

short=$(git -C "$here" rev-parse --short "$rev")
old="$here/build/compare-$short"
if [ ! -d "$old/src" ]; then
  mkdir -p "$old"
  git -C "$here" worktree add --detach "$old/src" "$short" >/dev/null
fi
(cd "$old/src" && here="$old/src" && build_preset release Veltra bench_almanac bench_paint >/dev/null)
build_preset release Veltra resident_floor session_end bench_almanac bench_paint >/dev/null
old_bin="$old/src/build/release/bin"
new_bin="$build/bin"

for round in $(seq 1 "$rounds"); do
  for which in old new; do
    if [ "$which" = old ]; then bin=$old_bin floor=0; else bin=$new_bin floor=1; fi
    echo "=== $which ($([ "$which" = old ] && echo "$short" || git -C "$here" rev-parse --short HEAD)), round $round"
    VELTRA_PROGRAM="$bin/Veltra" FLOOR=$floor FLOOR_PROGRAM="$new_bin/resident_floor" \
      bash "$here/bench/resident_cost.sh" | grep -v '^program'
  done
done
for round in $(seq 1 "$rounds"); do
  for which in old new; do
    if [ "$which" = old ]; then bin=$old_bin; else bin=$new_bin; fi
    echo "=== quitting from the menu and at the end of the session, $which, round $round"
    for quit in menu session; do
      VELTRA_PROGRAM="$bin/Veltra" SESSION_END_PROGRAM="$new_bin/session_end" QUIT=$quit \
        DURATION=5 SETTLE=2 CONKY=0 FLOOR=0 bash "$here/bench/resident_cost.sh" | grep -E '^(quit|end of)'
    done
  done
done
for which in old new; do
  if [ "$which" = old ]; then bin=$old_bin; else bin=$new_bin; fi
  echo "=== speed, $which"
  BENCH_DIR="$bin" bash "$here/bench/speed_figures.sh" 2>/dev/null | grep '^BM_'
done
