#!/usr/bin/env bash
# The quick checks before any build: the C++ layout (scripts/format.sh with
# .clang-format) and spelling (codespell with .codespellrc).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
cd "$here"
failed=0

if [ -f .clang-format ]; then
  echo "== format"
  scripts/format.sh --check || failed=1
fi

echo "== spelling"
if ! command -v codespell >/dev/null; then
  echo "lint.sh: codespell not found (scripts/install-deps.sh)" >&2
  failed=1
elif ! codespell; then
  echo "lint.sh: fix the spelling, or add a deliberate name to .codespellrc" >&2
  failed=1
fi

exit "$failed"
