#!/usr/bin/env bash
# install_layout_test.sh CMAKE BUILD_DIR PREFIX
set -euo pipefail
cmake=$1 build=$2 prefix=$3
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "install_layout: $*" >&2; exit 1; }
# Outputs are matched whole: with pipefail, `cmd | grep -q` fails at random
# when grep stops reading before cmd has written everything.

libdir=$(dirname "$(find "$prefix" -name 'libhoshimi.so.1' -print -quit)")
[ -n "$libdir" ] && [ "$libdir" != . ] || fail "libhoshimi.so.1 not installed"
for f in bin/Veltra bin/hoshimi bin/veltra-cal include/hoshimi.h share/veltra/ReadMe.txt \
         share/applications/veltra.desktop share/icons/hicolor/scalable/apps/veltra.svg \
         share/man/man1/hoshimi.1 share/man/man1/veltra-cal.1; do
  [ -f "$prefix/$f" ] || fail "$f missing"
done
for size in 16 22 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/veltra.png"
  [ -f "$png" ] || fail "$size px icon missing"
  # The PNG header's width field must match the folder the icon is in.
  width=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
  [ "$width" -eq "$size" ] || fail "${size}x${size} icon is $width px wide"
done
# The program loads the forecast's and the speech's parts, and the iCalendar
# code, from here.
for name in media icalendar; do
  module="$libdir/veltra/libveltra-$name.so"
  [ -f "$module" ] || fail "the $name module is not in $libdir/veltra"
  ! grep -q 'not found' <<<"$(ldd "$module")" || fail "the $name module needs libraries that are missing"
done
[ "$(readlink "$prefix/bin/veltra")" = Veltra ] || fail "bin/veltra is not a link to Veltra"
[ ! -e "$prefix/bin/ReadMe.txt" ] || fail "the guide is in bin/"

desktop="$prefix/share/applications/veltra.desktop"
if command -v desktop-file-validate >/dev/null; then
  problems=$(desktop-file-validate "$desktop" | grep -v ': hint: ' || true)
  [ -z "$problems" ] || fail "launcher does not validate: $problems"
fi
grep -qx 'Exec=veltra' "$desktop" || fail "launcher does not start veltra"
grep -qx 'Categories=Utility;Calendar;' "$desktop" || fail "launcher categories"

# pkg-config finds the prefix from the file's own place.
pc=$(find "$prefix" -name hoshimi.pc -print -quit)
[ -n "$pc" ] || fail "hoshimi.pc missing"
flags=$(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs hoshimi)
inc=$(sed -n 's/^-I\([^ ]*\).*/\1/p' <<<"$flags")
[ -f "$inc/hoshimi.h" ] || fail "pkg-config include folder has no hoshimi.h: $flags"
grep -q -- "-L[^ ]* -lhoshimi" <<<"$flags" || fail "pkg-config libs: $flags"
lib=$(sed -n 's/.*-L\([^ ]*\).*/\1/p' <<<"$flags")
[ "$(cd "$lib" && pwd -P)" = "$(cd "$libdir" && pwd -P)" ] || fail "pkg-config points to $lib, not $libdir"

# Installed programs run from the prefix alone, with no build tree on the
# library path.
out=$(env -u LD_LIBRARY_PATH "$prefix/bin/veltra-cal" 2024-05)
grep -q 'こどもの日' <<<"$out" || fail "installed veltra-cal shows no holidays"
grep -q "$prefix" <<<"$(ldd "$prefix/bin/hoshimi")" || fail "installed hoshimi does not load the installed library"
env -u LD_LIBRARY_PATH "$prefix/bin/hoshimi" month 2024-02 >/dev/null || fail "installed hoshimi failed"
echo "install layout ok: $prefix"
