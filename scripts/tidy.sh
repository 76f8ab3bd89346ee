#!/usr/bin/env bash
# clang-tidy (.clang-tidy) over the project's own sources in a build's
# compile_commands.json and the project's headers they include; prints each
# finding once (file:line: check and message) and exits non-zero on any.
# Builds the test preset first when there is no build yet.
#
#   scripts/tidy.sh [--build DIR] [--jobs N] [FILE...]
#
# FILE... checks only those sources, and reports on every header of ours they
# include. Without them every source is checked.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build/test"
jobs=$(nproc)
files=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) files+=("$(realpath "$1")"); shift ;;
  esac
done

tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "tidy.sh: clang-tidy not found (scripts/install-deps.sh)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  . "$here/scripts/lib/build.sh"
  build_preset test
fi

export TIDY_HERE="$here" TIDY_BUILD="$build"
mapfile -t sources < <(/usr/bin/python3 - "${files[@]}" <<'EOF'
import json, os, sys
here, build = os.environ["TIDY_HERE"], os.environ["TIDY_BUILD"]
wanted = set(sys.argv[1:])
seen = set()
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    rel = os.path.relpath(path, here)
    # Generated sources (moc, tables) are not ours to tidy.
    if rel.startswith("..") or path.startswith(build + os.sep) or rel.startswith("build" + os.sep):
        continue
    if wanted and path not in wanted:
        continue
    if path not in seen:
        seen.add(path)
        print(path)
EOF
)
if [ ${#sources[@]} -eq 0 ]; then
  echo "tidy.sh: nothing to check in $build/compile_commands.json" >&2
  exit 1
fi

echo "== tidy: ${#sources[@]} sources, $("$tidy" --version | grep -o 'version [0-9.]*')"
log="$build/tidy.log"
# Every header under the source folder is reported on, once per source that
# includes it; the filter below keeps each finding once and drops those of
# generated ones.
printf '%s\0' "${sources[@]}" |
  xargs -0 -n 1 -P "$jobs" "$tidy" -p "$build" --quiet --header-filter="^$here/" >"$log" 2>/dev/null || true
/usr/bin/python3 - "$log" <<'EOF'
import os, re, sys
here, build = os.environ["TIDY_HERE"], os.environ["TIDY_BUILD"]
finding = re.compile(r"^(/[^:]+):(\d+):\d+: (?:warning|error): (.*) \[([^\]]+)\]$")
seen = []
for line in open(sys.argv[1], errors="replace"):
    m = finding.match(line.rstrip("\n"))
    if not m:
        continue
    path, number, message, checks = m.groups()
    path = os.path.normpath(path)
    rel = os.path.relpath(path, here)
    if rel.startswith("..") or path.startswith(build + os.sep):
        continue
    check = checks.replace(",-warnings-as-errors", "")
    item = f"{rel}:{number}: {check}: {message}"
    if item not in seen:
        seen.append(item)
for item in sorted(seen):
    print(item)
if seen:
    print(f"tidy.sh: {len(seen)} finding(s); the full output is in {sys.argv[1]}", file=sys.stderr)
    sys.exit(1)
print("tidy.sh: clean")
EOF
