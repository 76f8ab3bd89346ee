#!/usr/bin/env python3
"""The settings dialog of the real Veltra on a private X desktop.

Opens the dialog from the popup menu of a month's header, shows three
months, gives all of them a black background, closes the dialog and checks
the screen's pixels and "Config.ini"; a restart shows the same three months.
Screenshots of each tab land in the --out folder.

    e2e_settings.py --program build/bin/Veltra --out build/tests/e2e
"""

import datetime
import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, WaitFor  # noqa: E402
from veltra_e2e import (RunE2E, START_TIMEOUT, Check, LookAt, Looks, MonthWindows, ReadIni, Say,  # noqa: E402
                        StartAndFindWindows, Terminate, TokyoToday, VeltraRun, LogTail)

DIALOG_TITLE = "ヴェルトラの設定"
BLACK = 0x000000
# A first start's looks, with the background chosen in the dialog.
def ChosenLooks(name):
    return Looks(name, back=BLACK, header=14579830, caption=0x00FF00)


def NextMonth(day, k):
    total = day.year * 12 + day.month - 1 + k
    return datetime.date(total // 12, total % 12 + 1, 1)


def Key(session, *keys):
    for k in keys:
        session.x("xdotool", "key", "--clearmodifiers", k)
        time.sleep(0.3)


def OpenDialog(session, proc, month):
    """Right click on the header, then the menu item's accelerator "S"."""
    x, y, w, h = session.geometry(month)[:4]
    session.x("xdotool", "mousemove", str(x + w // 2), str(y + 8))
    session.x("xdotool", "click", "3")
    time.sleep(0.8)
    Key(session, "s")

    def dialog():
        for wid in session.windows_of(proc.pid):
            if session.title(wid) == DIALOG_TITLE:
                return wid
        return None

    try:
        wid = WaitFor("the settings dialog", dialog, 20)
    except Failure:
        raise Failure("the menu item 設定画面表示(&S) did not open the settings dialog; output:\n"
                      + LogTail(session, "settings-first")) from None
    session.x("xdotool", "windowfocus", "--sync", str(wid), check=False)
    time.sleep(0.5)
    return wid


def ClickTab(session, dialog, index):
    """The tabs stand on the dialog's right edge, top to bottom."""
    x, y, w, h = session.geometry(dialog)[:4]
    ty = y + (110, 270, 380)[index]
    session.x("xdotool", "mousemove", str(x + w - 9), str(ty))
    session.x("xdotool", "click", "1")
    time.sleep(0.6)


def ShootDialog(session, dialog, path):
    session.screenshot(path)
    Say(f"screenshot: {path}")


def WaitForMonths(session, windows, proc, count):
    def shown():
        if proc.poll() is not None:
            raise Failure(f"Veltra ended with {proc.returncode}")
        months, backs = windows.list()
        ok = all(n in months and n in backs for n in range(1, count + 1)) and len(months) == count
        return (months, backs) if ok else None

    try:
        months, backs = WaitFor(f"{count} month windows", shown, START_TIMEOUT)
    except Failure as err:
        raise Failure(f"{err}\nwindows of the process:\n{windows.describe()}") from None
    time.sleep(1.0)
    return {n: months[n][0] for n in months}, {n: backs[n][0] for n in backs}


class DesktopSample:
    """The month checks read the desktop's colour at the screen's corner
    (5, 5), where a month now stands; the screenshots answer that pixel from
    a point no month covers."""

    def __init__(self, session, point):
        self.session = session
        self.point = point

    def screenshot(self, path):
        img = self.session.screenshot(path)
        desk = img.pixel(*self.point)
        plain = img.pixel
        img.pixel = lambda x, y: desk if (x, y) == (5, 5) else plain(x, y)
        return img


def FreePoint(session, rects):
    wx, wy, ww, wh = session.work_area()
    for x in range(wx + 5, wx + ww, 50):
        for y in range(wy + 5, wy + wh, 50):
            if not any(rx <= x < rx + rw and ry <= y < ry + rh for rx, ry, rw, rh in rects):
                return (x, y)
    raise Failure(f"no desktop pixel left to compare with beside the months {rects}")


def CheckThreeMonths(session, months, today, out, name):
    rects = {n: session.geometry(months[n])[:4] for n in (1, 2, 3)}
    wx, wy, ww, wh = session.work_area()
    for n, (x, y, w, h) in rects.items():
        Check(wx <= x and wy <= y and x + w <= wx + ww and y + h <= wy + wh,
              f"month {n} at {(x, y, w, h)} is not wholly inside the work area {(wx, wy, ww, wh)}")
        for k in range(1, n):
            ox, oy, ow, oh = rects[k]
            Check(x >= ox + ow or ox >= x + w or y >= oy + oh or oy >= y + h,
                  f"month {n} at {(x, y, w, h)} lies over month {k} at {rects[k]}")
    sampled = DesktopSample(session, FreePoint(session, list(rects.values())))
    for n in (1, 2, 3):
        shown = None if n == 1 else NextMonth(today, n - 1)
        LookAt(sampled, rects[n], today, ChosenLooks(f"{name}, month {n}"),
               os.path.join(out, f"settings-{name}-month{n}.png"), shown)
    return rects


def RunChecks(session, args):
    run = VeltraRun(session, args.program, args.out)
    today = TokyoToday()
    proc, windows, month, _ = StartAndFindWindows(session, run, "settings-first")

    dialog = OpenDialog(session, proc, month)
    Check(session.geometry(dialog)[3] == 450, f"the dialog opened {session.geometry(dialog)[3]} pixels high, not 450")
    ShootDialog(session, dialog, os.path.join(args.out, "settings-tab1.png"))
    Say("ok: the popup menu opened the settings dialog on its first tab")

    # The count field has the focus when the dialog opens; Enter is "OK".
    Key(session, "ctrl+a", "3", "Return")
    months, _ = WaitForMonths(session, windows, proc, 3)
    Say("ok: the count 3 shows three months")

    # Second tab: every row starts on all months, so each list is followed
    # by its value; the background list is the seventh stop, then its colour
    # box; one step down from the first-start colour is black.
    Key(session, "ctrl+Tab")
    Key(session, "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Home", "Tab", "Down")
    ShootDialog(session, dialog, os.path.join(args.out, "settings-tab2.png"))
    ClickTab(session, dialog, 2)
    ShootDialog(session, dialog, os.path.join(args.out, "settings-tab3.png"))

    Key(session, "Escape")
    WaitFor("the dialog to close", lambda: session.geometry(dialog) is None
            or session.geometry(dialog)[4] != "IsViewable" or None, 20)
    rects = CheckThreeMonths(session, months, today, args.out, "closed")
    Say("ok: three months with a black background, side by side inside the work area")

    path = os.path.join(run.data, "Config.ini")
    ini = ReadIni(path)
    cal = ini.get("calendar", {})
    want = {"count": "3", "backcolor": "0", "backcolor_1": "0", "backcolor_2": "0", "backcolor_3": "0",
            "monthmode": "4", "weekdaymode": "1"}
    wrong = {k: (cal.get(k), v) for k, v in want.items() if cal.get(k) != v}
    Check(not wrong, f"Config.ini [Calendar] holds wrong values (found, expected): {wrong}")
    Say("ok: Config.ini holds the count and the black background of every month")

    Terminate(session, proc, "settings-first")
    again = run.start("settings-restart")
    windows = MonthWindows(session, again.pid)
    months, _ = WaitForMonths(session, windows, again, 3)
    now = CheckThreeMonths(session, months, today, args.out, "restart")
    Check(now == rects, f"after a restart the months are at {now}, before they were at {rects}")
    Say("ok: the restart shows the same three months in the same places and colours")
    Terminate(session, again, "settings-restart")


def main():
    return RunE2E(__doc__, RunChecks, "settings", "all settings checks passed")

if __name__ == "__main__":
    sys.exit(main())
