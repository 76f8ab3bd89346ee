#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time, starting from the seeds in fuzz/corpus.
#
#   scripts/fuzz.sh                  # every target, 60 s each
#   scripts/fuzz.sh --seconds 3600   # a long run
#   scripts/fuzz.sh fuzz_ini_file    # only the named targets
#
# What a run learns is kept in build/fuzz/corpus/<target> and used again by the
# next run; an input that crashes or hangs a target lands in
# build/fuzz/artifacts/ and the script fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${VELTRA_FUZZ_SECONDS:-60}
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --seconds=*) seconds=${1#*=}; shift ;;
    -h|--help) sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

"$here/scripts/install-deps.sh"

. "$here/scripts/lib/build.sh"
build="$here/build/fuzz"
# The fuzz preset: clang, the sanitizers, the fuzz targets only.
(cd "$here" && cmake --preset fuzz "${veltra_launcher[@]}" >/dev/null)
(cd "$here" && cmake --build --preset fuzz -j "$(nproc)")

if [ ${#targets[@]} -eq 0 ]; then
  for f in "$build"/bin/fuzz_*; do targets+=("$(basename "$f")"); done
fi

mkdir -p "$build/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export TZ=Asia/Tokyo
failed=()
for t in "${targets[@]}"; do
  seeds="$here/fuzz/corpus/${t#fuzz_}"
  # The forecast parser's seeds are its test pages, kept in one place.
  [ "$t" = fuzz_weather_page ] && seeds="$here/tests/weather_speech/pages"
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  echo "== $t: ${seconds} s"
  # -timeout: an input that takes this long counts as a hang.
  if "$build/bin/$t" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" 2>"$build/$t.log"; then
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done)' "$build/$t.log" || true
  else
    failed+=("$t")
    tail -n 60 "$build/$t.log"
    echo "== $t FAILED; the input is in $build/artifacts/ (full log: $build/$t.log)"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, ${seconds} s each, no faults"
