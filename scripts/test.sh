#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers (the test
# preset, build/test) and runs every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
. "$here/scripts/lib/build.sh"

cd "$here"
cmake --preset test "${veltra_launcher[@]}"
cmake --build --preset test -j "$(nproc)"
# Left out: the desktop runs labelled "unsettled" (see tests/e2e/CMakeLists.txt).
echo "left out of this run: the desktops under which the program can still hang (ctest -L unsettled)"
ctest --preset test -j "$(nproc)" -LE unsettled
