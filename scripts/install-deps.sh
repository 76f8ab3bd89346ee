#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Veltra needs.
# Safe to run again: apt is only touched when something is missing.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  googletest libgtest-dev libbenchmark-dev
  # the desktop program
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-svg-dev qt6-qpa-plugins libgl-dev
  libx11-dev libxext-dev libxfixes-dev libfontconfig-dev
  # the stand-in session manager that times the end of a session (bench/)
  libsm-dev libice-dev
  # Qt's own texts (buttons, choosers, errors) in Japanese
  qt6-translations-l10n
  # kana readings, speech, Japanese text
  mecab libmecab-dev mecab-ipadic-utf8 espeak-ng libespeak-ng-dev
  # the Japanese face, and the one used where it is missing (the tests draw in both)
  fonts-ipafont-gothic fonts-noto-cjk
  # iCalendar export and import of the schedules; the tests read calendars
  # that Python's icalendar module writes
  libical-dev python3-icalendar
  # the CalDAV sync's password in the desktop's secret store
  qtkeychain-qt6-dev
  # the forecast and version tests make a certificate for their loopback TLS server
  openssl
  # a real X server for the end-to-end tests and the run command without a display
  xvfb openbox xcompmgr xdotool x11-utils imagemagick dbus-x11 wmctrl
  # the other desktops' window managers the end-to-end matrix runs on (marco
  # aborts without the MATE mouse and keyboard settings schemas)
  xfwm4 marco mate-settings-daemon-common mutter kwin-x11 kwin-wayland xwayland
  # the idle-cost benchmark measures the calendar beside conky
  conky-std
  # the end-to-end test driver
  python3
  # fuzzing (libFuzzer comes with clang's runtime libraries)
  clang libclang-rt-14-dev
  # the Debian package (dependency list) and its install test
  dpkg-dev file desktop-file-utils
  # scripts/lint.sh: the spelling and the layout of the C++ sources
  codespell clang-format-14
  # the alarm notification test's private session bus (dbus-run-session)
  dbus-daemon
  # tests only: the CalDAV server the sync test starts on loopback
  radicale
  # tests only: the other calendar programs the interop runs put beside it (khal
  # through vdirsyncer, a phone as python3-caldav) and the desktop's secret
  # store that hands the program its password
  khal vdirsyncer python3-caldav python3-icalendar gnome-keyring libsecret-tools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
