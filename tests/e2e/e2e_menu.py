#!/usr/bin/env python3
"""The popup menu and the calendar's place on the desktop, seen from outside.

Starts Veltra on a private X desktop (Xvfb, openbox, xcompmgr) that also has
a file manager's full-screen desktop window, and, as a person would with the
mouse and keys: right-clicks a day and asks for the article of that day (a
stand-in browser records the address), chooses three months from a header's
menu and finds three month windows inside the work area, above the desktop's
window, and "Count=3" on disk, makes a month see-through from the menu and
back, drags a month past the screen's bottom-right corner and finds it
wholly inside the work area with its back window beneath (the back window
keeping up during the drag), and finds the months still on screen on
another workspace and while the desktop is shown.

    e2e_menu.py --program build/bin/Veltra --out build/tests/e2e
"""

import os
import signal
import stat
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, WaitFor  # noqa: E402
from veltra_e2e import (RunE2E, FIRST_START_LOOKS, START_TIMEOUT, BackAlpha, Check, FindHeader,  # noqa: E402
                        GridRect, LogTail, MonthWindows, ReadIni, Say, TokyoToday, VeltraRun)


def Click(session, x, y, button="1"):
    session.x("xdotool", "mousemove", str(x), str(y))
    time.sleep(0.2)
    session.x("xdotool", "click", button)


def Menu(session, pid, x, y, keys, submenu=False, shot=None):
    """Right-clicks at (x, y), waits for the menu (and, with `submenu`, the
    sub-menu that the first key opens) to be on screen before typing the
    keys, and for the menu to close after them."""
    before = set(session.windows_of(pid))

    def popups():
        # New windows of the process that are not calendars: the menus.
        return [w for w in set(session.windows_of(pid)) - before
                if not session.title(w).startswith("Veltra ")]

    def opened(count):
        return lambda: len(popups()) >= count

    Click(session, x, y, "3")
    WaitFor("the popup menu to open", opened(1), 20)
    if shot:
        time.sleep(0.3)
        session.screenshot(shot)
    for i, key in enumerate(keys):
        time.sleep(0.2)
        session.x("xdotool", "key", key)
        if submenu and i == 0:
            WaitFor(f"the sub-menu of {key!r} to open", opened(2), 20)
    WaitFor("the popup menu to close", lambda: not popups(), 20)


def Windows(session, windows, count):
    """Waits for month and back windows 1..count, one of each."""
    def all_there():
        months, backs = windows.list()
        if all(n in months and n in backs for n in range(1, count + 1)):
            return {n: (months[n][0], backs[n][0]) for n in range(1, count + 1)}
        return None
    try:
        return WaitFor(f"{count} month windows with their back windows", all_there, 30)
    except Failure as err:
        raise Failure(f"{err}\nwindows of the process:\n{windows.describe()}") from None


def Inside(rect, area):
    x, y, w, h = rect[:4]
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + w <= ax + aw and y + h <= ay + ah


def BackBeneath(session, month, back, own):
    """The back window lies beneath its month with none but the program's
    own windows between them (those never cover a month of another's)."""
    groups = session.visible_stacking()
    mi, bi = session.stack_index(month, groups), session.stack_index(back, groups)
    if mi is None or bi is None or bi >= mi:
        return False
    return all(ids & own for _, ids in groups[bi + 1:mi])


def WhatDay(session, run, pid, month, today, recorded):
    """A right click on day 3 prepares the menu for that day; its
    "この日何の日?" opens the encyclopedia's article of the day."""
    rect = session.geometry(month)[:4]
    img = session.screenshot(os.path.join(run.out_dir, "menu-start.png"))
    header_h = FindHeader(img, rect, FIRST_START_LOOKS)
    Check(header_h >= 15, f"no header found on the month window at {rect}")
    gx, gy, gw, gh = GridRect(rect, header_h)
    k = today.replace(day=1).isoweekday() % 7
    col, row = (3 - 1 + k) % 7, (3 - 1 + k) // 7 + 1
    # First the header: its menu has no day, so "w" does nothing there.
    Menu(session, pid, rect[0] + rect[2] // 2, rect[1] + header_h // 2, ("w", "Escape"))
    Menu(session, pid, gx + col * (gw // 7) + gw // 14, gy + row * (gh // 7) + gh // 14, ("w",),
         shot=os.path.join(run.out_dir, "menu-on-day-3.png"))
    want = f"/wiki/{today.month}%E6%9C%88" + "3%E6%97%A5"
    try:
        lines = WaitFor("the article of the day to be opened",
                        lambda: os.path.exists(recorded) and open(recorded).read().split(), 20)
    except Failure:
        raise Failure("choosing この日何の日? after a right click on day 3 opened nothing") from None
    Check(len(lines) == 1 and lines[0].startswith("https://") and lines[0].endswith(want),
          f"opened {lines}, expected one https address ending in {want} (the header's menu must open none)")
    Say(f"ok: a right click on day 3 and この日何の日? opened {lines[0]}")


def CountThree(session, run, windows, month):
    rect = session.geometry(month)[:4]
    Menu(session, windows.pid, rect[0] + rect[2] // 2, rect[1] + 8, ("c", "3"), submenu=True)
    found = Windows(session, windows, 3)
    area = session.work_area()
    for n, (m, b) in found.items():
        # New months are arranged right after they appear; their back
        # windows follow within the next events, not in the same instant.
        def settled():
            mg, bg = session.geometry(m), session.geometry(b)
            return (mg, bg) if bg[:4] == mg[:4] else None
        try:
            mg, bg = WaitFor(f"back window {n} to lie under its month", settled, 5)
        except Failure:
            mg, bg = session.geometry(m), session.geometry(b)
        Check(mg[4] == "IsViewable" and Inside(mg, area),
              f"month window {n} at {mg} is not wholly inside the work area {area}")
        Check(bg[:4] == mg[:4], f"back window {n} at {bg[:4]}, its month at {mg[:4]}")
    ini = ReadIni(os.path.join(run.data, "Config.ini"))
    Check(ini.get("calendar", {}).get("count") == "3", f"Config.ini holds {ini.get('calendar')}, expected Count=3")
    session.screenshot(os.path.join(run.out_dir, "menu-three-months.png"))
    Say("ok: 表示する月数 → 3 shows three months inside the work area; Count=3 is on disk")
    return found


def SeeThroughFromMenu(session, run, pid, month, back, n):
    rect = session.geometry(month)[:4]
    before = BackAlpha(session, back)
    for want, flag in ((0, "1"), (before, "0")):
        Menu(session, pid, rect[0] + rect[2] // 2, rect[1] + 8, ("t",))
        try:
            WaitFor(f"opacity {want}", lambda: BackAlpha(session, back) == want, 20)
        except Failure:
            raise Failure(f"この月の背景色を透明にする left the opacity at {BackAlpha(session, back)}, "
                          f"expected {want}") from None
        cal = ReadIni(os.path.join(run.data, "Config.ini")).get("calendar", {})
        Check(cal.get(f"transparent{n}") == flag and cal.get(f"alphablendvalue_{n}") == str(want),
              f"Config.ini after the see-through command: {cal}")
    Say(f"ok: month {n} made see-through from the menu and back to {before}, both stored")


def DragPastTheCorner(session, windows, month, back):
    x, y, w, h = session.geometry(month)[:4]
    session.x("xdotool", "mousemove", str(x + w // 2), str(y + 8))
    time.sleep(0.3)
    session.x("xdotool", "mousedown", "1")
    lagging = []
    try:
        for i in range(40):
            session.x("xdotool", "mousemove_relative", "--", "25", "25")
            time.sleep(0.05)
            if i % 10 == 9:
                time.sleep(0.3)
                mg, bg = session.geometry(month), session.geometry(back)
                if mg[:2] != bg[:2]:
                    lagging.append((mg[:2], bg[:2]))
        during = session.geometry(month)[:4]
    finally:
        session.x("xdotool", "mouseup", "1")
    Check(during[0] > x + 200, f"the month did not follow the header drag: at {during}, started at {(x, y)}")
    Check(not lagging, f"the back window lagged behind its month during the drag (month, back): {lagging}")
    area = session.work_area()

    def settled():
        mg, bg = session.geometry(month), session.geometry(back)
        months, backs = windows.list()
        own = {w for ids in list(months.values()) + list(backs.values()) for w in ids}
        return mg if Inside(mg, area) and bg[:4] == mg[:4] and BackBeneath(session, month, back, own) else None

    try:
        end = WaitFor("the month to be pushed back into the work area", settled, 20)
    except Failure as err:
        order = [sorted(session.title(w) for w in ids if session.title(w).startswith("Veltra"))
                 for _, ids in session.visible_stacking()]
        raise Failure(f"{err}: month {session.geometry(month)}, back {session.geometry(back)}, "
                      f"work area {area}; stacking bottom to top {order}") from None
    ax, ay, aw, ah = area
    Check(end[0] + end[2] == ax + aw and end[1] + end[3] == ay + ah,
          f"a month dragged past the bottom-right corner ended at {end[:4]}, expected in that corner of {area}")
    Say(f"ok: dragged past the corner, the month ended at {end[:2]} inside the work area, back window beneath "
        f"and alongside during the drag")


def StaysOnTheDesktop(session, run, found):
    def viewable():
        return all(session.geometry(m)[4] == "IsViewable" for m, _ in found.values())
    session.x("xdotool", "set_desktop", "1")
    time.sleep(1.0)
    Check(session.x("xdotool", "get_desktop").strip() == "1", "could not switch to the second workspace")
    Check(viewable(), "the months are not on the second workspace")
    session.screenshot(os.path.join(run.out_dir, "menu-second-workspace.png"))
    session.x("xdotool", "set_desktop", "0")
    session.x("wmctrl", "-k", "on")
    time.sleep(1.0)
    showing = session.x("xprop", "-root", "_NET_SHOWING_DESKTOP")
    Check(showing.strip().endswith("1"), f"the window manager did not enter show-desktop: {showing.strip()}")
    Check(viewable(), "showing the desktop hid the months")
    session.screenshot(os.path.join(run.out_dir, "menu-show-desktop.png"))
    session.x("wmctrl", "-k", "off")
    Say("ok: the months stay on another workspace and while the desktop is shown")


def StandInDesktop(session):
    """A file manager's full-screen desktop window, there before the program
    starts: the months must come up above it, not hidden beneath."""
    session.spawn("desktop-window", [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                                  "desktop_window.py"), "Stand-in desktop"])

    def mapped():
        ids = session.x("xdotool", "search", "--onlyvisible", "--name", "^Stand-in desktop$", check=False).split()
        return int(ids[0]) if ids else None

    return WaitFor("the stand-in desktop window", mapped, 30)


def AboveTheDesktop(session, desktop, found):
    groups = session.visible_stacking()
    di = session.stack_index(desktop, groups)
    # A back window beneath it would let the desktop show through the month.
    below = [session.title(w) for m, b in found.values() for w in (m, b)
             if (session.stack_index(w, groups) or -1) < (di or 0)]
    Check(di is not None and not below, f"{below} lie beneath the desktop's own window")


def RunChecks(session, args):
    desktop = StandInDesktop(session)
    run = VeltraRun(session, args.program, args.out)
    recorded = os.path.join(run.root, "opened.txt")
    browser = os.path.join(run.root, "browser.sh")
    with open(browser, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{recorded}"\n')
    os.chmod(browser, stat.S_IRWXU)
    proc = run.start("veltra-menu", {"BROWSER": browser, "DEFAULT_BROWSER": browser, "VELTRA_NO_MODAL": "1"})
    windows = MonthWindows(session, proc.pid)
    month, back = WaitFor("month window 1", lambda: Windows(session, windows, 1), START_TIMEOUT)[1]
    time.sleep(1.0)
    today = TokyoToday()

    WhatDay(session, run, proc.pid, month, today, recorded)
    found = CountThree(session, run, windows, month)
    AboveTheDesktop(session, desktop, found)
    Say("ok: the months and their back windows lie above a file manager's desktop window")
    SeeThroughFromMenu(session, run, proc.pid, *found[2], 2)
    DragPastTheCorner(session, windows, *found[1])
    StaysOnTheDesktop(session, run, found)
    AboveTheDesktop(session, desktop, found)

    proc.send_signal(signal.SIGTERM)
    rc = proc.wait(START_TIMEOUT)
    Check(rc == 0, f"Veltra ended with {rc} after SIGTERM; its output:\n" + LogTail(session, "veltra-menu"))


def main():
    return RunE2E(__doc__, RunChecks, "menu", "all menu and desktop checks passed")

if __name__ == "__main__":
    sys.exit(main())
