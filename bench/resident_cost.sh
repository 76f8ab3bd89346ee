#!/usr/bin/env bash
# What the calendar costs while it just sits on the desktop: wake-ups of its
# main thread and of its X event thread, CPU time over a quiet minute and
# resident memory, with twelve months shown and the clock ticking in one
# header; beside it, in the same run, conky redrawing a twelve-month calendar
# and a clock every second. Runs a Release build on a private virtual screen
# (Xvfb + openbox + xcompmgr) in a throwaway home folder.
#
#   bench/resident_cost.sh                 builds build/release (preset release) and measures
#   VELTRA_PROGRAM=/path/Veltra bench/resident_cost.sh   measures that program
#   DURATION=60 SETTLE=10 CLOCK_CALENDAR=2  (defaults)
#   SHOT=/path/shot.png                    also saves the screen as measured
#   CONKY=0                                measures the calendar alone
#   SMAPS=/path/smaps                      keeps the calendar's memory map as measured
#   FLOOR=0                                leaves out the toolkit's floor (resident_floor)
#   FLOOR_SMAPS=/path/smaps                keeps the floor's memory map as measured
#   QUIT=menu                              quits from the popup menu's "終了" instead of SIGTERM
#   QUIT=session                           ends the session instead: a stand-in session manager
#                                          (session_end, beside the program or SESSION_END_PROGRAM)
#                                          asks the calendar to save itself for a logout, then to die
#
# Not part of ctest: it takes over a minute and its figures depend on the machine.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
duration=${DURATION:-60}
settle=${SETTLE:-10}
# The clock can sit in any header but the first one's (that one carries the
# month navigation).
clock_calendar=${CLOCK_CALENDAR:-2}

program=${VELTRA_PROGRAM:-}
floor_program=${FLOOR_PROGRAM:-}
if [ -z "$program" ]; then
  . "$here/scripts/lib/build.sh"
  targets=(Veltra)
  if [ "${FLOOR:-1}" != 0 ]; then targets+=(resident_floor); fi
  if [ "${QUIT:-}" = session ]; then targets+=(session_end); fi
  build_preset release "${targets[@]}"
  program="$build/bin/Veltra"
  if [ "${FLOOR:-1}" != 0 ]; then floor_program="$build/bin/resident_floor"; fi
fi
[ -x "$program" ] || { echo "resident_cost: no program at $program" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/veltra-cost.XXXXXX")
. "$here/scripts/virtual_desktop.sh"

# Twelve 300 x 300 months in rows of five, so that all of them are on screen.
home="$scratch/home"
data="$home/Documents/Quenlo/VeltraData"
mkdir -p "$data" "$scratch/config" && mkdir -m 700 "$scratch/runtime"
{
  printf '[Calendar]\r\nCount=12\r\nShowMonth=0\r\n'
  printf '[ShowTime]\r\nCalendarNo=%d\r\n' "$clock_calendar"
  for n in $(seq 1 12); do
    printf '[CalForm%d]\r\nLeft=%d\r\nTop=%d\r\nWidth=300\r\nHeight=300\r\n' \
      "$n" $(( (n - 1) % 5 * 300 )) $(( (n - 1) / 5 * 300 ))
  done
} >"$data/Config.ini"

start_virtual_desktop
xvfb=$XVFB_PID

quit_by=${QUIT:-term}
session_env=()
if [ "$quit_by" = session ]; then
  session_program=${SESSION_END_PROGRAM:-$(dirname "$program")/session_end}
  [ -x "$session_program" ] || { echo "resident_cost: no session manager at $session_program" >&2; exit 1; }
  "$session_program" "$scratch/session_manager" 2>"$scratch/session_end.log" &
  session=$!
  pids+=($session)
  wait_for 10 "the session manager" test -s "$scratch/session_manager"
  session_env=(SESSION_MANAGER="$(cat "$scratch/session_manager")")
fi

launched=$(date +%s.%N)
env HOME="$home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" VELTRA_START_TRACE=1 \
  TZ=Asia/Tokyo LANG=C.UTF-8 QT_QPA_PLATFORM=xcb "${session_env[@]}" "$program" >"$scratch/Veltra.log" 2>&1 &
veltra=$!
pids+=($veltra)

# The start is timed from outside too, looking for the first month on screen
# without pausing between looks; each look with xdotool takes 50 to 100 ms on
# a small machine, which bounds that figure's error. The program's own trace
# says when the first month was exposed, that is mapped by the window manager
# and painted, to the millisecond. The program's files are in the page cache
# (warm): it was just built or run.
month_windows() { xdotool search --onlyvisible --pid "$veltra" --name 'Veltra month' 2>/dev/null | wc -l; }
first_month=
while [ -z "$first_month" ]; do
  kill -0 "$veltra" 2>/dev/null || { echo "resident_cost: Veltra ended:" >&2; cat "$scratch/Veltra.log" >&2; exit 1; }
  [ "$(month_windows)" -ge 1 ] && first_month=$(date +%s.%N)
  awk -v a="$launched" -v b="$(date +%s.%N)" 'BEGIN { exit !(b - a > 120) }' &&
    { echo "resident_cost: timed out waiting for the first month" >&2; exit 1; }
done

# The trace's time of day of the step, less the launch's.
traced_ms() {
  awk -v step="$1" -v a="$launched" 'index($0, step " (at ") {
    t = $0; sub(/.*\(at /, "", t); sub(/\).*/, "", t); printf "%.0f", 1000 * (t - a); exit }' "$scratch/Veltra.log"
}

twelve_up() {
  kill -0 "$veltra" 2>/dev/null || { echo "resident_cost: Veltra ended:" >&2; cat "$scratch/Veltra.log" >&2; exit 1; }
  [ "$(xdotool search --onlyvisible --pid "$veltra" --name 'Veltra month' 2>/dev/null | wc -l)" -ge 12 ]
}
wait_for 120 "twelve month windows" twelve_up
twelve_months=$(date +%s.%N)
if [ -n "${SHOT:-}" ]; then
  sleep ${SHOT_DELAY:-2}
  import -window root "$SHOT" && echo "screenshot    $SHOT"
fi

first_painted=$(traced_ms "first month on the screen")
all_made=$(traced_ms "month windows made")

# conky's twelve months fill about the same screen area as the calendar's,
# on the desktop beneath it; the year is laid out once, conky reads and
# draws it every second.
conky=
if [ "${CONKY:-1}" != 0 ] && command -v conky >/dev/null; then
  python3 -c 'import calendar, datetime; print(calendar.TextCalendar().formatyear(datetime.date.today().year, 2, 1, 1, 4))' \
    >"$scratch/year.txt"
  cat >"$scratch/conky.conf" <<CONF
conky.config = {
  out_to_x = true, out_to_console = false, background = false,
  own_window = true, own_window_type = 'desktop', own_window_title = 'conky calendar',
  own_window_hints = 'undecorated,below,sticky,skip_taskbar,skip_pager',
  double_buffer = true, update_interval = 1, use_xft = true, font = 'DejaVu Sans Mono:size=12',
  alignment = 'top_left', gap_x = 0, gap_y = 0, minimum_width = 1500, minimum_height = 900,
}
conky.text = [[\${time %H:%M:%S}
\${cat $scratch/year.txt}]]
CONF
  env HOME="$home" conky -c "$scratch/conky.conf" >"$scratch/conky.log" 2>&1 &
  conky=$!
  pids+=($conky)
  wait_for 30 "conky's window" xdotool search --onlyvisible --name 'conky calendar'
fi
sleep "$settle"

ticks() { # CPU time of all threads of a process so far, in nanoseconds: the
  # scheduler's own account, finer than the 10 ms clock ticks of /proc/PID/stat
  # that an idle minute of either program spends only a few of
  local t sum=0
  for t in /proc/$1/task/*/schedstat; do
    read -r run _ <"$t" 2>/dev/null && sum=$((sum + run))
  done
  echo "$sum"
}
kib() { awk -v k="$2:" '$1 == k { print $2 }' "/proc/$1/status"; }
# Voluntary context switches of one thread: each is one wake-up from a wait.
switches() { awk '/^voluntary_ctxt_switches:/ { print $2 }' "/proc/$1/task/$2/status"; }
thread_named() { # pid, thread name
  local t
  for t in /proc/$1/task/*; do
    [ "$(cat "$t/comm")" = "$2" ] && { basename "$t"; return; }
  done
  echo "$1"
}


hz=1000000000
xthread=$(thread_named "$veltra" QXcbEventQueue)
c0=0; cw0=0; c1=0; cw1=0
v0=$(ticks "$veltra"); x0=$(ticks "$xvfb"); t0=$(date +%s.%N)
w0=$(switches "$veltra" "$veltra"); xw0=$(switches "$veltra" "$xthread")
[ -n "$conky" ] && { c0=$(ticks "$conky"); cw0=$(switches "$conky" "$conky"); }
sleep "$duration"
v1=$(ticks "$veltra"); x1=$(ticks "$xvfb"); t1=$(date +%s.%N)
w1=$(switches "$veltra" "$veltra"); xw1=$(switches "$veltra" "$xthread")
[ -n "$conky" ] && { c1=$(ticks "$conky"); cw1=$(switches "$conky" "$conky"); }
kill -0 "$veltra" 2>/dev/null || { echo "resident_cost: Veltra ended during the measurement" >&2; exit 1; }
[ -n "${SMAPS:-}" ] && cp "/proc/$veltra/smaps" "$SMAPS"
crss=0; [ -n "$conky" ] && crss=$(kib "$conky" VmRSS)
rss=$(kib "$veltra" VmRSS); hwm=$(kib "$veltra" VmHWM); anon=$(kib "$veltra" RssAnon)

# Quitting as `kill` and many sessions' ends ask for it, as a session manager
# does at a logout, or as a person does from the popup menu: from SIGTERM, the
# manager's request or the menu item's key to the end of the process, which
# must have stored the layout on the way.
stored_before=$(stat -c %y "$data/Config.ini")
if [ "$quit_by" = menu ]; then
  # A right click in the middle of a month opens the menu; its end item is
  # chosen with its accelerator once the menu is on screen.
  visible() { xdotool search --onlyvisible --pid "$veltra" '' 2>/dev/null | wc -l; }
  windows_before=$(visible)
  month=$(xdotool search --onlyvisible --pid "$veltra" --name 'Veltra month' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$month")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  menu_open() { [ "$(visible)" -gt "$windows_before" ]; }
  wait_for 20 "the popup menu" menu_open
  sleep 0.3
  quit_said="quit from the menu to the end      "
  quit_asked=$(date +%s.%N)
  xdotool key e
elif [ "$quit_by" = session ]; then
  grep -q "a client registered" "$scratch/session_end.log" ||
    { echo "resident_cost: Veltra did not join the session" >&2; exit 1; }
  quit_said="end of the session to the end      "
  quit_asked=$(date +%s.%N)
  kill -USR1 "$session"
else
  quit_said="quit on SIGTERM to the end         "
  quit_asked=$(date +%s.%N)
  kill -TERM "$veltra"
fi
quit_rc=0
wait "$veltra" || quit_rc=$?
quit_done=$(date +%s.%N)
layout=stored
[ "$(stat -c %y "$data/Config.ini")" != "$stored_before" ] || layout="NOT stored"
[ "$quit_rc" = 0 ] || layout="$layout, exit status $quit_rc"

# The toolkit's floor: twelve bare windows with the same text and faces, on
# the same screen once the calendar has gone, after the same settling.
floor_rss=; floor_anon=
if [ "${FLOOR:-1}" != 0 ] && [ -n "$floor_program" ] && [ -x "$floor_program" ]; then
  env HOME="$home" XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" TZ=Asia/Tokyo \
    LANG=C.UTF-8 QT_QPA_PLATFORM=xcb "$floor_program" >"$scratch/floor.log" 2>&1 &
  floor=$!
  pids+=($floor)
  wait_for 30 "the floor's windows" xdotool search --onlyvisible --name 'resident floor month'
  sleep "$settle"
  [ -n "${FLOOR_SMAPS:-}" ] && cp "/proc/$floor/smaps" "$FLOOR_SMAPS"
  kill -0 "$floor" 2>/dev/null && { floor_rss=$(kib "$floor" VmRSS); floor_anon=$(kib "$floor" RssAnon); }
  kill "$floor" 2>/dev/null || true
fi

awk -v v=$((v1 - v0)) -v x=$((x1 - x0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" \
    -v rss="$rss" -v hwm="$hwm" -v prog="$program" \
    -v launched="$launched" -v first="$first_month" -v twelve="$twelve_months" \
    -v painted="${first_painted:-}" -v made="${all_made:-}" \
    -v qa="$quit_asked" -v qd="$quit_done" -v layout="$layout" -v quit_said="$quit_said" \
    -v clock="$clock_calendar" -v w=$((w1 - w0)) -v xw=$((xw1 - xw0)) -v conky="$conky" \
    -v c=$((c1 - c0)) -v cw=$((cw1 - cw0)) -v crss="$crss" -v floor="$floor_rss" -v anon="$anon" -v floor_anon="$floor_anon" 'BEGIN {
  wall = t1 - t0
  printf "program       %s\n", prog
  where = (clock > 0) ? "in the header of month " clock : "off"
  printf "setting       12 months of 300x300, clock %s, compositor on\n", where
  printf "wall time     %.1f s\n", wall
  printf "wake-ups (Veltra main thread)    %.1f per second\n", w / wall
  printf "wake-ups (Veltra X event thread) %.1f per second\n", xw / wall
  printf "CPU (Veltra)  %.3f s = %.2f %% of one core\n", v / hz, 100 * v / hz / wall
  printf "CPU (X server, drawing for it) %.3f s = %.2f %% of one core\n", x / hz, 100 * x / hz / wall
  printf "VmRSS         %.1f MiB\n", rss / 1024
  printf "VmHWM         %.1f MiB (peak)\n", hwm / 1024
  printf "RssAnon       %.1f MiB (of VmRSS: the heap, buffers and stacks, the rest being pages of files)\n", anon / 1024
  if (floor != "")
    printf "VmRSS floor   %.1f MiB (resident_floor: the toolkit alone, twelve bare windows, same text and faces)\n", floor / 1024
  if (floor_anon != "")
    printf "RssAnon floor %.1f MiB\n", floor_anon / 1024
  if (painted != "")
    printf "start to the first month on screen  %d ms (exposed and painted, from the program'"'"'s trace; warm page cache)\n", painted
  printf "start to the first month on screen  %.0f ms (seen from outside with xdotool)\n", 1000 * (first - launched)
  if (made != "")
    printf "start to all twelve made and shown  %d ms (from the program'"'"'s trace)\n", made
  printf "start to all twelve on screen       %.0f ms (seen from outside with xdotool)\n", 1000 * (twelve - launched)
  printf "%s %.0f ms, layout %s\n", quit_said, 1000 * (qd - qa), layout
  if (conky != "") {
    printf "conky, the same twelve months and a clock redrawn every second, in the same run:\n"
    printf "wake-ups (conky main thread)     %.1f per second\n", cw / wall
    printf "CPU (conky)   %.3f s = %.2f %% of one core\n", c / hz, 100 * c / hz / wall
    printf "VmRSS (conky) %.1f MiB\n", crss / 1024
    if (c > 0)
      printf "CPU Veltra / conky  %.2f\n", v / c
  }
}'
