#!/usr/bin/env bash
# Builds the Debian package veltra_<version>_<arch>.deb (no sanitizers, the
# /usr layout) in build/package and prints its path.
#
#   scripts/package.sh && sudo apt install ./build/package/veltra_*.deb
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build/package"

"$here/scripts/install-deps.sh"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DVELTRA_SANITIZE=OFF -DBUILD_TESTING=OFF -DVELTRA_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
jobs=$(nproc); [ "$jobs" -gt 2 ] && jobs=2
cmake --build "$build" -j "$jobs"
rm -f "$build"/veltra_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/veltra_*.deb
