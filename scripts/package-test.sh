#!/usr/bin/env bash
# Builds the Debian package, installs it into this machine with apt, checks
# what a user gets (the programs on PATH, the man pages, the library through
# pkg-config, the launcher and its icon, Veltra starting from the launcher's
# command and as `veltra` on a virtual desktop), then removes the package
# again and checks that nothing of it is left.
#
# Needs root (or sudo). Refuses to run when a package "veltra" is already
# installed, since the removal at the end would take it away.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if dpkg-query -W -f='${Status}' veltra 2>/dev/null | grep -q 'install ok installed'; then
  echo "package-test.sh: a package veltra is installed already; remove it first" >&2
  exit 1
fi

deb=$("$here/scripts/package.sh" | tail -n 1)
echo "== package: $deb"
dpkg-deb --field "$deb" Package Version Depends

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltra-package.XXXXXX")
. "$here/scripts/virtual_desktop.sh"
installed=0
remove_package() {
  if [ "$installed" -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get purge -y -qq veltra >/dev/null
    installed=0
  fi
}
trap 'remove_package; cleanup' EXIT

fail() { echo "package-test.sh: $*" >&2; exit 1; }
# Checks read whole outputs: with pipefail, `cmd | grep -q` fails at random
# when grep stops reading before cmd has written everything.

# The program's version, which its version window shows, is the package's.
version=$(dpkg-deb --field "$deb" Version)
[ "$version" = "$(sed -n 's/^project(Veltra VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")" ] ||
  fail "the package's version $version is not the program's"
grep -q '^ ;' <<<"$(dpkg-deb --field "$deb" Description)" && fail "a description line starts with ';'"

echo "== apt install"
installed=1
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
files=$(dpkg -L veltra)

for f in /usr/bin/Veltra /usr/bin/veltra /usr/bin/hoshimi /usr/bin/veltra-cal /usr/include/hoshimi.h \
         /usr/share/veltra/ReadMe.txt /usr/share/applications/veltra.desktop \
         /usr/share/icons/hicolor/scalable/apps/veltra.svg /usr/share/icons/hicolor/48x48/apps/veltra.png \
         /usr/share/man/man1/hoshimi.1 /usr/share/man/man1/veltra-cal.1; do
  grep -qx "$f" <<<"$files" || fail "$f is not in the package"
done
for name in media icalendar; do
  grep -q "/veltra/libveltra-$name\\.so\$" <<<"$files" || fail "the $name module is not in the package"
done
[ "$(readlink /usr/bin/veltra)" = Veltra ] || fail "/usr/bin/veltra does not point to Veltra"
# Found through the system's library search path, not only the programs' own.
grep -q 'libhoshimi.so.1 ' <<<"$(ldconfig -p)" || fail "libhoshimi.so.1 is not known to the dynamic linker"

echo "== terminal tools"
export TZ=Asia/Tokyo
grep -q 'こどもの日' <<<"$(veltra-cal 2024-05)" || fail "veltra-cal shows no holidays"
[ "$(veltra-cal --version)" = "veltra-cal $version" ] || fail "veltra-cal --version is not the package's $version"
[ "$(pkg-config --modversion hoshimi)" != "$version" ] || fail "hoshimi.pc carries the program's version"
hoshimi month 2024-02 >/dev/null || fail "hoshimi failed"
grep -q 'Japanese almanac' <<<"$(MANWIDTH=80 man -P cat hoshimi 2>/dev/null)" || fail "man hoshimi"
grep -q 'holidays' <<<"$(MANWIDTH=80 man -P cat veltra-cal 2>/dev/null)" || fail "man veltra-cal"

echo "== the library through pkg-config"
cat >"$scratch/use_hoshimi.c" <<'C'
#include <hoshimi.h>
#include <stdio.h>
int main(void)
{
    int solarMonth, month, day, rokuyo;
    SetdataDll(0, 0, 0, 2024, 2, 10, &solarMonth);
    RokuyoDll(&month, &day, &rokuyo);
    printf("%d %d %d\n", month, day, rokuyo);
    return 0;
}
C
# shellcheck disable=SC2046
cc "$scratch/use_hoshimi.c" -o "$scratch/use_hoshimi" $(pkg-config --cflags --libs hoshimi)
[ "$("$scratch/use_hoshimi")" = "1 1 0" ] || fail "a program built with pkg-config hoshimi got a wrong date"

echo "== launcher"
desktop-file-validate /usr/share/applications/veltra.desktop
grep -qx 'Name\[ja\]=ヴェルトラ' /usr/share/applications/veltra.desktop || fail "no Japanese name"
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/veltra.desktop)
icon=$(sed -n 's/^Icon=//p' /usr/share/applications/veltra.desktop)
[ -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "launcher icon $icon not installed"

start_virtual_desktop
# Each start gets a fresh home so the single-instance lock and the data folder
# are the start's own.
start_and_see_window() { # description, command...
  local what=$1; shift
  local home="$scratch/home-$what"
  mkdir -p "$home/Documents" "$home/config" && mkdir -m 700 "$home/runtime"
  # env execs the program, so $! is Veltra itself.
  env --chdir=/ HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=xcb "$@" >"$scratch/$what.log" 2>&1 &
  local pid=$!
  pids+=($pid)
  if ! wait_for 60 "a month window from $what" \
       sh -c "xdotool search --onlyvisible --pid $pid --name 'Veltra month' | grep -q ."; then
    cat "$scratch/$what.log" >&2
    fail "Veltra started as $what showed no month window"
  fi
  [ -d "$home/Documents/Quenlo/VeltraData" ] || fail "Veltra started as $what made no data folder"
  kill -TERM "$pid"
  wait_for 30 "Veltra from $what to end" sh -c "! kill -0 $pid"
  echo "   started and ended: $what"
}
# The launcher's command as the desktop runs it: a plain word looked up on PATH.
# shellcheck disable=SC2086
start_and_see_window launcher $exec_line
start_and_see_window terminal veltra

echo "== the forecast, through the media module the program loads from the package"
python3 "$here/tests/e2e/e2e_weather.py" --program /usr/bin/Veltra --out "$scratch/e2e-weather" \
  || fail "the installed program did not fetch the forecast"

echo "== apt purge"
remove_package
for f in /usr/bin/veltra /usr/bin/Veltra /usr/lib/libhoshimi.so.1 /usr/share/applications/veltra.desktop; do
  [ ! -e "$f" ] && [ ! -L "$f" ] || fail "$f is left after removal"
done
if grep -q 'libhoshimi.so.1 ' <<<"$(ldconfig -p)"; then fail "libhoshimi.so.1 still known after removal"; fi
echo "package test passed: $deb"
