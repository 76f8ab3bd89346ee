#!/usr/bin/env bash
# Builds the Debian package veltra_<version>_<arch>.deb (no sanitizers, the
# /usr layout) in build/package and prints its path.
#
#   scripts/package.sh && sudo apt install ./build/package/veltra_*.deb
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build/package"

"$here/scripts/install-deps.sh"
. "$here/scripts/lib/build.sh"
# The package preset: no sanitizers, no tests, the /usr layout.
(cd "$here" && cmake --preset package "${veltra_launcher[@]}" >/dev/null)
(cd "$here" && cmake --build --preset package -j "$(veltra_jobs)")
rm -f "$build"/veltra_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/veltra_*.deb
