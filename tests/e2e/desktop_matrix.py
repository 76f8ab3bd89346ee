#!/usr/bin/env python3
"""The calendar among the window managers people use, seen from outside.

One start of the real Veltra per window manager, each started the way its
desktop starts it (under a private session bus where it needs one), and in
sequence on that start: the first month at the bottom-right of the work area
with its back window beneath; "show desktop" and another workspace keep it;
no taskbar or switcher entry; the wheel over the month leaves the workspace
alone (stack and pixels); a click brings the month over another program's
window and that window's activation sends it back beneath; a header drag
ends inside the work area with the back window beneath; an alarm message
comes above the other window and above the schedule editor (stack and
pixels) and takes the keyboard.

A window manager that cannot start here, or a check that cannot be made on
it, ends the run with exit code 77, which CTest reports as skipped, with the
reason in the output: a check not made is never reported as passed.

    desktop_matrix.py --wm openbox --program build/bin/Veltra --out build/tests/e2e
"""

import argparse
import datetime
import os
import re
import shutil
import signal
import sys
import time
import traceback

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from e2e_schedules import Centre, CellRect, FindWindow, HeaderHeight, TokyoNow  # noqa: E402
from veltra_e2e import (STORED_LOOKS, Check, CheckPlacement, Drag, GridRect, Say, StartAndFindWindows,  # noqa: E402
                        Terminate, VeltraRun)
from xsession import Failure, Near, WaitFor, XSession  # noqa: E402

SKIP = 77
ALARM_LEAD = 1  # minutes
OTHER_COLOUR = (0xFF, 0x00, 0xFF)


class Desktop:
    """How one window manager is started: its command, whether it needs a
    session bus, and whether a compositor runs (the non-compositing ones
    are where overlapping windows show paint faults)."""

    def __init__(self, name, argv, bus, compositing):
        self.name = name
        self.argv = argv
        self.bus = bus
        self.compositing = compositing


DESKTOPS = {
    "openbox": Desktop("openbox", None, False, False),
    "xfwm4": Desktop("xfwm4", ["xfwm4", "--replace"], True, True),
    "marco": Desktop("marco", ["marco", "--no-composite", "--replace"], True, False),
    "mutter-x11": Desktop("mutter-x11", ["mutter", "--x11", "--replace"], True, True),
    "kwin-x11": Desktop("kwin-x11", ["kwin_x11", "--replace"], True, True),
}

# Wayland sessions: the program reaches them as an X client of their Xwayland.
WAYLAND = {
    "mutter-wayland": ["mutter", "--headless", "--wayland", "--virtual-monitor", "1600x1000"],
    "kwin-wayland": ["kwin_wayland", "--virtual", "--xwayland", "--width", "1600", "--height", "1000"],
}

# Checks that cannot pass on a window manager for a reason outside the
# program; they still run, are reported as known gaps with the reason, and
# never count as passed: a run with a gap that failed ends as skipped.
KNOWN_GAPS = {}


class Skipped(Exception):
    """The window manager cannot run on this machine."""


class DesktopSession(XSession):
    """Xvfb with one of the window managers above. Processes activated on the
    private bus (settings daemons) detach from it, so everything started
    under the bus runs in its own process group, ended as a group."""

    def __init__(self, desktop, **kw):
        super().__init__(**kw)
        self.desktop = desktop
        self.groups = []

    def start(self, compositor=False):
        if self.desktop.argv is None:
            return self._start_openbox()
        if not shutil.which(self.desktop.argv[0]):
            raise Skipped(f"{self.desktop.argv[0]} is not installed (scripts/install-deps.sh)")
        self._start_server()
        argv = self.desktop.argv
        if self.desktop.bus:
            if not shutil.which("dbus-run-session"):
                raise Skipped("dbus-run-session is not installed (dbus-x11, scripts/install-deps.sh)")
            # Services the manager activates (key bindings, settings) need
            # the display too, and the bus hands them only its own
            # activation environment.
            argv = ["dbus-run-session", "--", "sh", "-c",
                    'dbus-update-activation-environment DISPLAY >/dev/null 2>&1; exec "$@"', "wm"] + argv
        home = os.path.join(self.tmp, "wm-home")
        os.makedirs(home, exist_ok=True)
        wm = self.spawn(self.desktop.name, argv, start_new_session=True,
                        env=self.env({"HOME": home, "XDG_RUNTIME_DIR": self._runtime()}))
        self.groups.append(wm.pid)

        def ready():
            if wm.poll() is not None:
                raise Skipped(f"{self.desktop.name} ended at start with {wm.returncode}: {self.log_tail()}")
            return "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x("xprop", "-root", check=False)

        try:
            WaitFor(f"{self.desktop.name} to manage the screen", ready, 60, interval=0.3)
        except Failure as err:
            raise Skipped(f"{err}: {self.log_tail()}") from None
        # Managers finish their set-up (workspaces, key bindings) after
        # announcing themselves.
        time.sleep(2)

    def _start_openbox(self):
        # Its stock bindings: the wheel over a desktop-type window switches
        # the workspace.
        self._start_server()
        rc = os.path.join(self.tmp, "openbox-rc.xml")
        with open(rc, "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                    '<openbox_config xmlns="http://openbox.org/3.4/rc">\n'
                    '  <desktops><number>4</number></desktops>\n'
                    '  <mouse><context name="Desktop">\n'
                    '    <mousebind button="Up" action="Click"><action name="GoToDesktop">'
                    '<to>previous</to></action></mousebind>\n'
                    '    <mousebind button="Down" action="Click"><action name="GoToDesktop">'
                    '<to>next</to></action></mousebind>\n'
                    '    <mousebind button="Left" action="Press"><action name="Focus"/>'
                    '<action name="Raise"/></mousebind>\n'
                    '  </context><context name="Client">\n'
                    '    <mousebind button="Left" action="Press"><action name="Focus"/>'
                    '<action name="Raise"/></mousebind>\n'
                    '  </context></mouse>\n'
                    '</openbox_config>\n')
        self.spawn("openbox", ["openbox", "--sm-disable", "--config-file", rc], env=self.env({"HOME": self.tmp}))
        WaitFor("openbox to manage the screen",
                lambda: "_NET_WORKAREA(CARDINAL)" in self.x("xprop", "-root", check=False), 30)
        time.sleep(0.5)

    def work_area(self):
        # kwin publishes no work area without panels: the whole screen.
        if "_NET_WORKAREA(CARDINAL)" not in self.x("xprop", "-root", "_NET_WORKAREA", check=False):
            return (0, 0, self.width, self.height)
        return super().work_area()

    def _runtime(self):
        path = os.path.join(self.tmp, "wm-runtime")
        os.makedirs(path, mode=0o700, exist_ok=True)
        return path

    def log_tail(self):
        try:
            with open(os.path.join(self.log_dir, f"{self.desktop.name}.log"), "rb") as f:
                lines = f.read().decode(errors="replace").splitlines()
        except OSError:
            return "(no log)"
        lines = [l for l in lines if "fd limit" not in l]
        return " | ".join(lines[-6:]) or "(empty log)"

    def close(self):
        for pgid in self.groups:
            try:
                os.killpg(pgid, signal.SIGTERM)
            except OSError:
                pass
        super().close()
        for pgid in self.groups:
            try:
                os.killpg(pgid, signal.SIGKILL)
            except OSError:
                pass


class WaylandSession(DesktopSession):
    """A headless Wayland compositor with its Xwayland; the X tools and the
    program talk to that X display with the compositor's X authority."""

    def __init__(self, desktop, **kw):
        super().__init__(desktop, **kw)
        self.xauthority = None

    def env(self, extra=None):
        env = super().env(extra)
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        return env

    def start(self, compositor=False):
        argv = WAYLAND[self.desktop.name]
        if not shutil.which(argv[0]) or not shutil.which("Xwayland"):
            raise Skipped(f"{argv[0]} or Xwayland is not installed (scripts/install-deps.sh)")
        runtime = self._runtime()
        socket = f"wl-veltra-{os.getpid()}"
        socket_option = "--socket" if argv[0] == "kwin_wayland" else "--wayland-display"
        wm = self.spawn(self.desktop.name, ["dbus-run-session", "--"] + argv + [f"{socket_option}={socket}"],
                        start_new_session=True,
                        env=self.env({"HOME": os.path.join(self.tmp), "XDG_RUNTIME_DIR": runtime}))
        self.groups.append(wm.pid)
        log = os.path.join(self.log_dir, f"{self.desktop.name}.log")

        def display():
            if wm.poll() is not None:
                raise Skipped(f"{self.desktop.name} ended at start with {wm.returncode}: {self.log_tail()}")
            with open(log, "rb") as f:
                text = f.read()
            if b"failed to exec" in text:
                # kwin_wayland carries a file capability (cap_sys_resource);
                # where the process may not gain it (containers), exec fails.
                why = " (a file capability of the program that this machine does not grant)" \
                    if b"not permitted" in text else ""
                raise Skipped(f"{self.desktop.name} cannot be run here{why}: {self.log_tail()}")
            # mutter names its Xwayland display in its log and writes the X
            # authority beside its socket.
            m = re.search(rb"Using public X11 display (:\d+)", text)
            auth = [n for n in os.listdir(runtime) if n.startswith(".mutter-Xwaylandauth.")]
            return (m.group(1).decode(), os.path.join(runtime, auth[0])) if m and auth else None

        try:
            self.display, self.xauthority = WaitFor(f"{self.desktop.name} to offer an X display", display, 60, 0.3)
            WaitFor(f"{self.desktop.name} to manage the X display",
                    lambda: "_NET_WORKAREA(CARDINAL)" in self.x("xprop", "-root", check=False), 60, 0.3)
        except Failure as err:
            raise Skipped(f"{err}: {self.log_tail()}") from None
        time.sleep(2)


# -- looking at the desktop ---------------------------------------------------

def RootNumbers(session, prop):
    out = session.x("xprop", "-root", prop, check=False)
    return [int(v) for v in re.findall(r"-?\d+", out.split("=", 1)[1])] if "=" in out else []


def CurrentDesktop(session):
    nums = RootNumbers(session, "_NET_CURRENT_DESKTOP")
    return nums[0] if nums else None


def WindowDesktop(session, wid):
    out = session.x("xprop", "-id", str(wid), "_NET_WM_DESKTOP", check=False)
    nums = re.findall(r"\d+", out.split("=", 1)[1]) if "=" in out else []
    return int(nums[0]) if nums else None


def States(session, wid):
    return set(re.findall(r"_NET_WM_STATE_\w+", session.x("xprop", "-id", str(wid), "_NET_WM_STATE", check=False)))


def Viewable(session, wid):
    """Mapped and not hidden: compositing managers keep hidden windows
    mapped and mark them with the hidden state instead."""
    g = session.geometry(wid)
    return g is not None and g[4] == "IsViewable" and "_NET_WM_STATE_HIDDEN" not in States(session, wid)


def Above(session, upper, lower):
    """Whether `upper` lies above `lower` in the server's stack."""
    groups = session.visible_stacking()
    u, l = session.stack_index(upper, groups), session.stack_index(lower, groups)
    return u is not None and l is not None and u > l


def BackBeneath(session, month, back):
    groups = session.visible_stacking()
    m, b = session.stack_index(month, groups), session.stack_index(back, groups)
    return m is not None and b is not None and b == m - 1


def Share(img, rect, colour, tolerance=8):
    x, y, w, h = rect
    pixels = list(img.pixels(x, y, x + w, y + h))
    return sum(Near(p, colour, tolerance) for p in pixels) / max(1, len(pixels))


def Intersect(a, b):
    x0, y0 = max(a[0], b[0]), max(a[1], b[1])
    x1, y1 = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return (x0, y0, x1 - x0, y1 - y0) if x1 > x0 and y1 > y0 else None


# -- the checks ---------------------------------------------------------------

class Matrix:
    def __init__(self, session, args):
        self.session = session
        self.args = args
        self.out = args.out
        self.name = session.desktop.name
        self.results = []  # (check, outcome, detail)

    def shot(self, what):
        return self.session.screenshot(os.path.join(self.out, f"desktop-{self.name}-{what}.png"))

    def run(self, check, fn):
        gap = KNOWN_GAPS.get((self.name, check))
        try:
            detail = fn() or ""
        except Failure as err:
            outcome = "KNOWN GAP" if gap else "FAILED"
            detail = f"{err}" + (f" (known: {gap})" if gap else "")
            try:
                self.shot(f"{check}-failure")
            except Exception:
                pass
        else:
            # Some gaps come and go with timing: one that passes is told, so
            # the table can be brought up to date, without failing the run.
            outcome = "ok"
            if gap:
                detail = f"passed this time although listed as a known gap ({gap}). {detail}"
        self.results.append((check, outcome, detail))
        Say(f"{outcome}: {self.name}: {check}{': ' + detail if detail else ''}")

    def passed(self):
        return all(outcome != "FAILED" for _, outcome, _ in self.results)

    def gaps(self):
        return [f"{check} ({detail})" for check, outcome, detail in self.results if outcome == "KNOWN GAP"]


def SetAlarmKeys(run):
    """A short alarm lead in the settings the first start wrote, whose
    places the next start keeps."""
    path = os.path.join(run.data, "Config.ini")
    with open(path, "rb") as f:
        lines = f.read().decode("utf-8", "surrogateescape").split("\r\n")
    lines = [line for line in lines if not re.match(r"(?i)(IsAlarm|AlarmTime|IsTenmetu)=", line)]
    keys = ["IsAlarm=1", f"AlarmTime={ALARM_LEAD}", "IsTenmetu=0"]
    at = next((i for i, line in enumerate(lines) if line.strip().lower() == "[schedule]"), None)
    if at is None:
        lines[-1:-1] = ["[Schedule]"] + keys
    else:
        lines[at + 1:at + 1] = keys
    with open(path, "wb") as f:
        f.write("\r\n".join(lines).encode("utf-8", "surrogateescape"))


def RunChecks(session, args):
    """Runs every check that can be made here; returns what could not be
    checked (text), empty when everything was."""
    run = VeltraRun(session, args.program, args.out)
    m = Matrix(session, args)
    # A true first start, with no settings file at all.
    proc, _, month, back = StartAndFindWindows(session, run, f"veltra-{m.name}-first")
    m.run("first start at the bottom-right of the work area",
          lambda: "at {0},{1} {2}x{3}".format(*CheckPlacement(session, month, back)))
    Terminate(session, proc, f"veltra-{m.name}-first")
    Check(os.path.exists(os.path.join(run.data, "Config.ini")), "the first start wrote no Config.ini at its end")
    SetAlarmKeys(run)
    proc, _, month, back = StartAndFindWindows(session, run, f"veltra-{m.name}")
    pid = proc.pid
    rect = session.geometry(month)[:4]
    try:
        time.sleep(1.0)  # the first paint
        img = m.shot("start")
        # The header's colour is whatever the first start chose: read it from
        # the header's top row, above the caption and clear of the buttons.
        mid = rect[0] + rect[2] // 2
        colour = next(iter(img.pixels(mid, rect[1] + 1, mid + 1, rect[1] + 2)))
        header_h = HeaderHeight(img, rect, colour)
    except Failure as err:
        # Xwayland without a root window to read: the header's usual share.
        Say(f"no screenshot of this display ({err}); the header taken as 8 % of the month")
        header_h = round(rect[3] * 0.08)
    Check(header_h > 0, f"no header band found on the month window at {rect}")
    grid = GridRect(rect, header_h)
    header = (rect[0] + rect[2] // 2, rect[1] + max(3, header_h // 3))

    def NoTaskbar():
        for wid, what in ((month, "month"), (back, "back window")):
            states = States(session, wid)
            Check({"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"} <= states,
                  f"the {what} lacks the skip-taskbar/skip-pager states: {sorted(states)}")
        return "skip-taskbar and skip-pager on month and back window"

    m.run("not in the taskbar or the switcher", NoTaskbar)

    if isinstance(session, WaylandSession):
        # Xwayland has no root window image to read, and pointer events sent
        # through XTEST do not move the compositor's pointer: what needs
        # either is not checked here.
        Terminate(session, proc, f"veltra-{m.name}")
        if not m.passed():
            raise Failure(f"on {m.name}: " + "; ".join(f"{c}: {d}" for c, o, d in m.results if o == "FAILED"))
        return "; ".join(m.gaps() + ["show desktop, workspaces, wheel, drag, click, alarm (no screen image, "
                                     "no pointer through XTEST on Xwayland)"])

    # Another program's window over the lower-left part of the month, with
    # the header left free to click.
    other_rect = (rect[0] - 250, rect[1] + rect[3] // 2, 450, 300)
    other_proc = session.spawn("other-window", [sys.executable, os.path.join(HERE, "plain_window.py"),
                                                "Other program", "0xFF00FF", *map(str, other_rect)])

    def FindOther():
        out = session.x("xdotool", "search", "--onlyvisible", "--name", "^Other program$", check=False).split()
        return int(out[0]) if out else None

    other = WaitFor("the other program's window", FindOther, 20)
    session.x("xdotool", "windowactivate", "--sync", str(other), check=False)
    time.sleep(1.0)
    other_geo = session.geometry(other)[:4]

    def KeepClear(point):
        """Moves the other program's window off a day about to be clicked:
        which day is today decides whether it lies beneath that window."""
        ox, oy, ow, oh = session.geometry(other)[:4]
        margin = 40  # the frame the manager draws around it
        if ox - margin <= point[0] < ox + ow + margin and oy - margin <= point[1] < oy + oh + margin:
            session.x("xdotool", "windowmove", str(other), "0", "0", check=False)
            time.sleep(0.5)

    def ShowDesktop():
        session.x("wmctrl", "-k", "on", check=False)
        time.sleep(1.5)
        try:
            Check(Viewable(session, month) and Viewable(session, back),
                  "the month or its back window was hidden by show desktop")
            Check(session.geometry(month)[:4] == rect, f"show desktop moved the month to {session.geometry(month)}")
        finally:
            session.x("wmctrl", "-k", "off", check=False)
            time.sleep(1.0)
        return "month and back window stay viewable"

    m.run("show desktop keeps it", ShowDesktop)

    def OtherWorkspace():
        if (RootNumbers(session, "_NET_NUMBER_OF_DESKTOPS") or [1])[0] < 2:
            session.x("wmctrl", "-n", "2", check=False)
            WaitFor("a second workspace", lambda: (RootNumbers(session, "_NET_NUMBER_OF_DESKTOPS") or [1])[0] >= 2,
                    10)
        first = CurrentDesktop(session)
        target = 1 if first == 0 else 0
        session.x("wmctrl", "-s", str(target), check=False)
        try:
            WaitFor(f"workspace {target}", lambda: CurrentDesktop(session) == target, 10)
            time.sleep(1.0)
            Check(Viewable(session, month) and Viewable(session, back),
                  f"on workspace {target} the month or its back window is not viewable")
            # Managers that composite keep windows of other workspaces mapped;
            # the other window's own workspace tells that it was left.
            other_desk = WindowDesktop(session, other)
            Check(other_desk is not None and other_desk != target,
                  f"the other program's window is on workspace {other_desk}: the switch proves nothing")
        finally:
            session.x("wmctrl", "-s", str(first), check=False)
            WaitFor(f"workspace {first}", lambda: CurrentDesktop(session) == first, 10)
            time.sleep(1.0)
        return f"viewable on workspace {target}"

    m.run("another workspace keeps it", OtherWorkspace)

    def Wheel():
        desk = CurrentDesktop(session)
        # Over the grid's upper-right, clear of the other window: the wheel
        # there fades the month; up and down leave it as it was.
        session.x("xdotool", "mousemove", str(grid[0] + grid[2] * 11 // 14), str(grid[1] + grid[3] * 3 // 14))
        for button in ("5", "4", "5", "4"):
            time.sleep(0.6)
            session.x("xdotool", "click", button)
        time.sleep(1.5)
        now = CurrentDesktop(session)
        Check(now == desk, f"the wheel over the month switched the workspace from {desk} to {now}")
        Check(Viewable(session, other), "the other program's window is no longer viewable after the wheel")
        img = m.shot("wheel")
        free = (other_geo[0] + 10, other_geo[1] + 10, 100, 60)
        Check(Share(img, free, OTHER_COLOUR) > 0.9, "the other program's window is gone from the screen after "
              "the wheel over the month")
        return f"workspace {desk} kept"

    m.run("the wheel leaves the workspace alone", Wheel)

    def ClickToFront():
        # The month has moved since; the other window goes back over its
        # lower-left part, in front.
        r = session.geometry(month)[:4]
        session.x("xdotool", "windowmove", str(other), str(r[0] - 250), str(r[1] + r[3] // 2), check=False)
        session.x("xdotool", "windowactivate", "--sync", str(other), check=False)
        time.sleep(1.0)
        other_now = session.geometry(other)[:4]
        header = (r[0] + r[2] // 2, r[1] + max(3, header_h // 3))
        Check(Above(session, other, month), "the other window does not start above the month")
        overlap = Intersect(r, other_now)
        Check(overlap is not None, f"the other window {other_now} does not overlap the month {r}")
        inner = (overlap[0] + 5, overlap[1] + 5, max(1, overlap[2] - 10), max(1, overlap[3] - 10))
        session.x("xdotool", "mousemove", *map(str, header), "click", "1")
        try:
            WaitFor("the clicked month to come above the other window", lambda: Above(session, month, other), 10)
        except Failure:
            raise Failure("a click on the header left the month beneath the other program's window") from None
        time.sleep(1.0)
        share = Share(m.shot("front"), inner, OTHER_COLOUR)
        Check(share < 0.05, f"the month is above in the stack, but {share:.0%} of the overlap still shows the "
              f"other window")
        # Another program takes the focus: the month goes back down.
        session.x("xdotool", "windowactivate", "--sync", str(other), check=False)
        try:
            WaitFor("the month to go back beneath the other window", lambda: Above(session, other, month), 10)
        except Failure:
            session.x("xdotool", "mousemove", "5", "5")
            raise Failure("the month stayed above the other program's window after that window was "
                          "activated") from None
        WaitFor("the back window directly beneath the month", lambda: BackBeneath(session, month, back), 10)
        time.sleep(1.0)
        share = Share(m.shot("back"), inner, OTHER_COLOUR)
        Check(share > 0.95, f"the month is beneath in the stack but only {share:.0%} of the overlap shows the "
              f"other window")
        session.x("xdotool", "mousemove", "5", "5")
        return "above while active, beneath with its back window after"


    # The alarm: a schedule whose message comes at the next minute that
    # leaves time to type it.
    today = TokyoNow().date()
    cell = CellRect(grid, today)
    now = TokyoNow()
    lead_point = (now + datetime.timedelta(seconds=50)).replace(second=0, microsecond=0) \
        + datetime.timedelta(minutes=1)
    at = lead_point + datetime.timedelta(minutes=ALARM_LEAD)
    alarm_ready = at.date() == today

    def AlarmSchedule():
        Check(alarm_ready, "too close to midnight for a schedule today; run again later")
        KeepClear(Centre(cell))
        session.x("xdotool", "mousemove", *map(str, Centre(cell)), "click", "1")
        editor, _ = FindWindow(session, pid, r"の予定$", 20, "the schedule editor")
        session.x("xdotool", "windowactivate", "--sync", str(editor), check=False)
        session.x("xdotool", "type", "--delay", "20", "--window", str(editor), f"Matrix [{at:%H:%M}] alarm")
        time.sleep(0.3)
        ex, ey = session.geometry(editor)[:2]
        session.x("xdotool", "mousemove", str(ex + 241), str(ey + 219), "click", "1")
        text_file = os.path.join(run.data, "Schedule", f"{today:%Y_%m_%d}.txt")
        WaitFor("the day's text file", lambda: os.path.isfile(text_file), 10)
        session.x("xdotool", "windowactivate", "--sync", str(editor), check=False)
        session.x("xdotool", "key", "Escape")
        WaitFor("the editor to close", lambda: editor not in session.windows_of(pid), 10)
        return f"a schedule at {at:%H:%M} saved from the editor"

    m.run("a schedule typed into the editor", AlarmSchedule)

    def HeaderDrag():
        end = Drag(session, month, back, header_h)
        wx, wy, ww, wh = session.work_area()
        Check(wx <= end[0] and wy <= end[1] and end[0] + end[2] <= wx + ww and end[1] + end[3] <= wy + wh,
              f"the drag ended at {end}, outside the work area {wx},{wy} {ww}x{wh}")
        WaitFor("the back window directly beneath the month", lambda: BackBeneath(session, month, back), 10)
        return "ended at {0},{1}".format(*end)

    m.run("a header drag ends inside the work area, back window beneath", HeaderDrag)

    def AlarmAbove():
        Check(alarm_ready, "too close to midnight for a schedule today; run again later")
        # The editor open again, as a person would have it when the time comes.
        r = session.geometry(month)[:4]
        g = GridRect(r, header_h)
        KeepClear(Centre(CellRect(g, today)))
        session.x("xdotool", "mousemove", *map(str, Centre(CellRect(g, today))), "click", "1")
        editor, _ = FindWindow(session, pid, r"の予定$", 20, "the schedule editor")
        wait = (lead_point - TokyoNow()).total_seconds() + 20
        box, _ = FindWindow(session, pid, r"^ヴェルトラ$", max(wait, 20), "the alarm message")
        time.sleep(1.0)
        bx, by, bw, bh = session.geometry(box)[:4]
        Check(Above(session, box, editor), "the alarm message lies beneath the schedule editor")

        def focused():
            out = session.x("xdotool", "getwindowfocus", check=False).strip()
            return out.isdigit() and int(out) == box

        try:
            WaitFor("the alarm message to take the keyboard", focused, 10)
        except Failure:
            raise Failure(f"the alarm message does not have the keyboard; the focus is on "
                          f"{session.x('xdotool', 'getwindowfocus', check=False).strip()}") from None
        before = list(m.shot("alarm").pixels(bx, by, bx + bw, by + bh))
        # The other program activated and both windows moved onto the box:
        # what the box shows must not change.
        session.x("xdotool", "windowactivate", str(other), check=False)
        session.x("xdotool", "windowmove", str(other), str(bx - 20), str(by - 20), check=False)
        session.x("xdotool", "windowmove", str(editor), str(bx + 10), str(by + 10), check=False)
        time.sleep(1.5)
        Check(Above(session, box, editor) and Above(session, box, other),
              "the alarm message fell beneath the editor or the other program's window")
        after = list(m.shot("alarm-covered").pixels(bx, by, bx + bw, by + bh))
        same = sum(Near(a, b, 8) for a, b in zip(before, after)) / max(1, len(before))
        Check(same > 0.97, f"only {same:.0%} of the alarm message's pixels are still its own once the editor "
              f"and the other window were moved onto it")
        session.x("xdotool", "windowactivate", "--sync", str(box), check=False)
        session.x("xdotool", "key", "Return")
        WaitFor("the alarm message to close on Return", lambda: box not in session.windows_of(pid), 10)
        # The editor closed again, so that the calendars are no longer
        # stacked against it.
        session.x("xdotool", "windowactivate", "--sync", str(editor), check=False)
        session.x("xdotool", "key", "Escape")
        WaitFor("the editor to close", lambda: editor not in session.windows_of(pid), 10)
        return "above the editor and the other window, with the keyboard"

    m.run("an alarm message comes above other windows and the editor", AlarmAbove)
    # Last, after the editor and the alarm: a month clicked then must still
    # go back beneath another program's window, and the pointer rests on its
    # header meanwhile (managers that raise docks on the pointer's entry once
    # made month and back window trade places there without end).
    m.run("a click brings it to the front, losing the focus sends it back", ClickToFront)

    session.stop(other_proc)
    Terminate(session, proc, f"veltra-{m.name}")
    if not session.desktop.compositing:
        m.run("overlapping months without a compositor", lambda: CheckOverlap(session, args, m))
    Say(f"{m.name}: " + ", ".join(f"{check}: {outcome}" for check, outcome, _ in m.results))
    if not m.passed():
        raise Failure(f"on {m.name}: " + "; ".join(f"{c}: {d}" for c, o, d in m.results if o == "FAILED"))
    return "; ".join(m.gaps())


# Two months that overlap, each with a background of its own (0x00BBGGRR),
# opaque: where the one in front shows the other's colour, it was drawn into.
OVERLAP_LOOKS = ((900, 300, 0xC00000), (1100, 500, 0x0000C0))


def CheckOverlap(session, args, m):
    """Without a compositor: the month in front never shows the other one
    through it, also after another window covered and uncovered them, and
    each back window lies directly beneath its month."""
    run = VeltraRun(session, args.program, args.out)
    os.makedirs(run.data, exist_ok=True)
    with open(os.path.join(run.data, "Config.ini"), "wb") as f:
        text = "[Calendar]\r\nCount=2\r\n"
        for n, (x, y, colour) in enumerate(OVERLAP_LOOKS, 1):
            text += f"BackColor_{n}={colour}\r\nAlphaBlendValue_{n}=255\r\n"
        for n, (x, y, _) in enumerate(OVERLAP_LOOKS, 1):
            text += f"[CalForm{n}]\r\nLeft={x}\r\nTop={y}\r\nWidth=500\r\nHeight=500\r\n"
        f.write(text.encode("ascii"))
    proc = run.start(f"veltra-{m.name}-overlap")
    from veltra_e2e import MonthWindows
    windows = MonthWindows(session, proc.pid)

    def both():
        months, backs = windows.list()
        return (months, backs) if all(n in months and n in backs for n in (1, 2)) else None

    months, backs = WaitFor("two month windows", both, 120)
    month = {n: months[n][0] for n in (1, 2)}
    back = {n: backs[n][0] for n in (1, 2)}
    time.sleep(1.5)
    rect = {n: session.geometry(month[n])[:4] for n in (1, 2)}
    overlap = Intersect(rect[1], rect[2])
    Check(overlap is not None, f"the months at {rect[1]} and {rect[2]} do not overlap")
    inner = (overlap[0] + 2, overlap[1] + 2, overlap[2] - 4, overlap[3] - 4)
    # Headers where the other month is not.
    header = {1: (rect[1][0] + 60, rect[1][1] + 8), 2: (rect[2][0] + rect[2][2] - 60, rect[2][1] + 8)}
    colour = {n: (c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF) for n, (_, _, c) in enumerate(OVERLAP_LOOKS, 1)}
    seen = []
    for front, behind in ((2, 1), (1, 2), (2, 1)):
        session.x("xdotool", "mousemove", *map(str, header[front]), "click", "1")
        try:
            WaitFor(f"month {front} in front of month {behind}", lambda: Above(session, month[front], month[behind]),
                    10)
        except Failure:
            raise Failure(f"a click on month {front}'s header left it beneath month {behind}") from None
        for n in (1, 2):
            WaitFor(f"back window {n} directly beneath its month", lambda: BackBeneath(session, month[n], back[n]),
                    10)
        # Another window over both, gone again: what it uncovered is drawn anew.
        cover = session.spawn("cover-window", [sys.executable, os.path.join(HERE, "plain_window.py"), "Cover",
                                               "0x00FF00", *map(str, overlap)])
        time.sleep(1.0)
        session.stop(cover)
        time.sleep(1.5)
        # A loaded machine may take longer to paint what was uncovered: looked
        # at again for a few seconds before it counts as not drawn.
        deadline = time.monotonic() + 6
        while True:
            img = m.shot(f"overlap-{front}")
            bleed, own = Share(img, inner, colour[behind], 12), Share(img, inner, colour[front], 12)
            green = Share(img, inner, (0, 0xFF, 0), 12)
            if (bleed < 0.01 and green < 0.01 and 0.2 < own < 0.98) or time.monotonic() > deadline:
                break
            time.sleep(0.5)
        Check(bleed < 0.01, f"with month {front} in front, {bleed:.0%} of the overlap shows month {behind}'s colour")
        Check(green < 0.01, f"{green:.0%} of the overlap still shows the window that covered it: not repainted")
        Check(0.2 < own < 0.98, f"with month {front} in front, {own:.0%} of the overlap is its background: "
              f"{'an empty block' if own >= 0.98 else 'not drawn'}")
        seen.append(f"month {front} in front: {own:.0%} its own, {bleed:.0%} the other's")
    Terminate(session, proc, f"veltra-{m.name}-overlap")
    return "; ".join(seen)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--wm", required=True, choices=sorted(list(DESKTOPS) + list(WAYLAND)))
    parser.add_argument("--program", required=True, help="the Veltra executable")
    parser.add_argument("--out", required=True, help="folder for the screenshots and logs")
    args = parser.parse_args()
    args.out = os.path.abspath(args.out)
    args.program = os.path.abspath(args.program)
    os.makedirs(args.out, exist_ok=True)
    log_dir = os.path.join(args.out, f"logs-desktop-{args.wm}")
    os.makedirs(log_dir, exist_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(124))
    if args.wm in WAYLAND:
        session = WaylandSession(Desktop(args.wm, None, True, True), log_dir=log_dir)
    else:
        session = DesktopSession(DESKTOPS[args.wm], log_dir=log_dir)
    try:
        try:
            session.start()
        except Skipped as err:
            Say(f"SKIPPED: {args.wm} cannot run here: {err}")
            return SKIP
        Say(f"{args.wm} on {session.display}, work area {session.work_area()}")
        not_checked = RunChecks(session, args)
    except Failure as err:
        Say(f"FAILED: {err}")
        Say(f"logs of every process: {log_dir}")
        return 1
    except Exception:
        traceback.print_exc()
        Say(f"logs of every process: {log_dir}")
        return 1
    finally:
        session.close()
    if not_checked:
        Say(f"SKIPPED: not checked on {args.wm}: {not_checked}; the other checks passed")
        return SKIP
    Say(f"all checks on {args.wm} passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
