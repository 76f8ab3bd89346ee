#!/usr/bin/env bash
# Builds Veltra (the dev preset: no sanitizers, build/dev) and starts the calendar.
#
# With a working $DISPLAY the calendar runs there in the foreground until it is
# ended from its tray menu (or with Ctrl-C). Without one it is started on a
# private virtual screen (Xvfb with openbox and xcompmgr); once its window is
# up a screenshot is saved and its path printed, and everything is stopped
# again unless --keep is given.
set -euo pipefail

usage() {
  cat <<'EOF'
Usage: scripts/run.sh [--keep] [--fresh-home] [--no-install]

  --keep        on a virtual screen: keep the calendar running until Ctrl-C
  --fresh-home  run in a throwaway home folder (a first start, your own
                settings and schedules untouched)
  --no-install  do not check for missing Debian packages
EOF
}

keep=0 fresh=0 install=1
for arg in "$@"; do
  case "$arg" in
    --keep) keep=1 ;;
    --fresh-home) fresh=1 ;;
    --no-install) install=0 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "run.sh: unknown option '$arg'" >&2; usage >&2; exit 2 ;;
  esac
done

here=$(cd "$(dirname "$0")/.." && pwd)

if [ "$install" -eq 1 ]; then
  "$here/scripts/install-deps.sh"
fi

. "$here/scripts/lib/build.sh"
build_preset dev Veltra
program="$build/bin/Veltra"
[ -x "$program" ] || { echo "run.sh: $program was not built" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltra-run.XXXXXX")
. "$here/scripts/virtual_desktop.sh"

run_env=(env)
if [ "$fresh" -eq 1 ]; then
  mkdir -p "$scratch/home" "$scratch/config" && mkdir -m 700 "$scratch/runtime"
  run_env+=(HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime")
  echo "Throwaway home folder: $scratch/home"
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Starting Veltra on $DISPLAY (end it from its tray menu or with Ctrl-C)"
  # Not exec: the trap must still remove a throwaway home afterwards.
  "${run_env[@]}" QT_QPA_PLATFORM=xcb "$program"
  exit $?
fi

# No usable display: a private one.
start_virtual_desktop
echo "Virtual screen $DISPLAY (1600x1000)"

"${run_env[@]}" QT_QPA_PLATFORM=xcb "$program" >"$scratch/Veltra.log" 2>&1 &
veltra=$!
pids+=($veltra)

window_up() {
  kill -0 "$veltra" 2>/dev/null || { echo "run.sh: Veltra ended:" >&2; cat "$scratch/Veltra.log" >&2; exit 1; }
  xdotool search --onlyvisible --pid "$veltra" --name 'Veltra month' | grep -q .
}
if ! wait_for 60 "the calendar window" window_up; then
  cat "$scratch/Veltra.log" >&2
  exit 1
fi
sleep 1  # let the first paint reach the screen

shot="$build/veltra-screenshot.png"
import -window root "$shot"
echo "Screenshot: $shot"

if [ "$keep" -eq 1 ]; then
  echo "Veltra runs on $DISPLAY; press Ctrl-C to stop it and the virtual screen."
  wait "$veltra" || true
fi
