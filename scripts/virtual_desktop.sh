# Sourced by the run command and the resident-cost measurement: background
# processes stopped at exit, polling with a deadline, and a private X desktop
# (Xvfb, openbox, xcompmgr). The caller sets `scratch` to a fresh folder,
# which is removed at exit.

pids=()
cleanup() {
  local i
  for (( i=${#pids[@]}-1; i>=0; i-- )); do kill "${pids[$i]}" 2>/dev/null || true; done
  for (( i=${#pids[@]}-1; i>=0; i-- )); do wait "${pids[$i]}" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

wait_for() { # seconds, description, command...
  local limit=$1 what=$2; shift 2
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "$(basename "$0"): timed out waiting for $what" >&2
      return 1
    fi
    sleep 0.2
  done
}

# Starts the desktop and exports DISPLAY; XVFB_PID is the X server's.
# -displayfd lets Xvfb pick a free display number itself.
start_virtual_desktop() {
  : >"$scratch/displayfd"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp +extension Composite \
    3>"$scratch/displayfd" >"$scratch/Xvfb.log" 2>&1 &
  XVFB_PID=$!
  pids+=($XVFB_PID)
  wait_for 30 "Xvfb" grep -q '[0-9]' "$scratch/displayfd"
  export DISPLAY=":$(tr -dc '0-9' <"$scratch/displayfd")"
  HOME="$scratch" openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 30 "openbox" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
  xcompmgr >"$scratch/xcompmgr.log" 2>&1 &
  pids+=($!)
}
