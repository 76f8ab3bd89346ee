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
ctest --preset test -j "$(nproc)"
