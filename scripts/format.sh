#!/usr/bin/env bash
# Formats the C and C++ sources with .clang-format (clang-format 14).
#
#   scripts/format.sh           reformats every tracked *.cpp, *.h and *.c in place
#   scripts/format.sh --check   changes nothing; lists the files that differ and
#                               fails if there is any
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  -h|--help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "format.sh: unknown option '$1'" >&2; exit 2 ;;
esac

# Another major version breaks some lines differently; 14 is what the
# configuration was fitted with.
formatter=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$formatter" ] || { echo "format.sh: clang-format not found (scripts/install-deps.sh)" >&2; exit 1; }

cd "$here"
files=()
while IFS= read -r -d '' f; do
  case "$f" in build/*|build-*/*) continue ;; esac
  files+=("$f")
done < <(git ls-files -z -- '*.cpp' '*.h' '*.c')
[ ${#files[@]} -gt 0 ] || exit 0

if [ "$check" -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$formatter" -i --style=file
  exit 0
fi

differ=()
for f in "${files[@]}"; do
  if ! "$formatter" --style=file "$f" | cmp -s - "$f"; then
    differ+=("$f")
  fi
done
if [ ${#differ[@]} -gt 0 ]; then
  printf '%s\n' "${differ[@]}"
  echo "format.sh: ${#differ[@]} file(s) differ from .clang-format; run scripts/format.sh" >&2
  exit 1
fi
