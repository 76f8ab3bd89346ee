#!/usr/bin/env python3
"""Schedules in the real Veltra on a private X desktop, seen from outside.

Hovering a day shows the day popup with its rokuyo; a click on the day opens
the editor; a schedule typed with a time a little ahead and saved lands in
the day's text file and in "Config.ini"; before the time the alarm message
appears while the day's cell blinks (read from the screen's pixels); the
search finds the line, and a double click on the hit opens that day again.
The alarm and blink lead times are set short in "Config.ini" before the
start, so the test waits at most about two minutes.

    e2e_schedules.py --program build/bin/Veltra --out build/tests/e2e
"""

import collections
import datetime
import os
import re
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from veltra_e2e import (RunE2E, STORED_LOOKS, Check, GridRect, ReadIni, Say, StartAndFindWindows,  # noqa: E402
                        Terminate, VeltraRun)
from xsession import Failure, Near, Rgb, WaitFor  # noqa: E402

ROKUYO = ("先勝", "友引", "先負", "仏滅", "大安", "赤口")
TOKYO = datetime.timezone(datetime.timedelta(hours=9))
ALARM_LEAD = 1  # minutes
BLINK_LEAD = 2


def TokyoNow():
    return datetime.datetime.now(TOKYO)


def WriteConfig(run):
    os.makedirs(run.data, exist_ok=True)
    with open(os.path.join(run.data, "Config.ini"), "wb") as f:
        f.write(("[Calendar]\r\nCount=1\r\n"
                 f"[Schedule]\r\nIsAlarm=1\r\nAlarmTime={ALARM_LEAD}\r\nIsTenmetu=1\r\nTenmetuTime={BLINK_LEAD}\r\n"
                 ).encode("ascii"))


def CellRect(grid, day):
    """Screen rectangle of a day of the month shown (weeks start on Sunday)."""
    gx, gy, gw, gh = grid
    cw, ch = gw // 7, gh // 7
    first = day.replace(day=1)
    k = first.isoweekday() % 7
    col, row = (day.day - 1 + k) % 7, (day.day - 1 + k) // 7 + 1
    return gx + col * cw, gy + row * ch, cw, ch


def Centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


def FindWindow(session, pid, pattern, timeout, what):
    """A visible window of the process whose name matches; its id and name."""
    regex = re.compile(pattern)

    def probe():
        for wid in session.windows_of(pid):
            name = session.title(wid)
            if regex.search(name):
                return wid, name
        return None

    try:
        return WaitFor(what, probe, timeout)
    except Failure:
        names = [session.title(w) for w in session.windows_of(pid)]
        hidden = [(session.title(int(w)), session.geometry(int(w)))
                  for w in session.x("xdotool", "search", "--pid", str(pid), check=False).split()]
        raise Failure(f"{what}: not found within {timeout} s; visible windows of the process: {names}; "
                      f"all of them: {hidden}") from None


def PressKey(session, wid, key):
    """A real key press on the window, after giving it the focus."""
    session.x("xdotool", "windowactivate", "--sync", str(wid), check=False)
    session.x("xdotool", "key", key)


def CellColours(img, rect):
    """The most common colour inside a cell, a few pixels in from its edges."""
    x, y, w, h = rect
    counts = collections.Counter(img.pixels(x + 3, y + 3, x + w - 3, y + h - 3))
    return counts.most_common(1)[0][0]


def Blinks(session, cell, shots, out):
    """Screenshots at uneven intervals, so that they cannot keep step with
    the one-second blink; the cell's main colour must change between them."""
    seen = []
    for pause in (0.25, 0.6, 0.4, 0.85, 0.3, 0.7, 0.5, 0.95, 0.35, 0.65)[:shots]:
        img = session.screenshot(out)
        seen.append(CellColours(img, cell))
        if len(set(seen)) >= 2:
            break
        time.sleep(pause)
    return len(set(seen)) >= 2, seen


def HeaderHeight(img, rect, colour):
    """Rows from the window's top that still show the header's colour
    between its buttons and its caption."""
    x, y, w, h = rect
    height = 0
    for row in range(y, y + h):
        share = sum(Near(p, colour, 10) for p in img.pixels(x, row, x + w, row + 1)) / w
        if share < 0.1:
            break
        height += 1
    return height


def RunChecks(session, args):
    run = VeltraRun(session, args.program, args.out)
    WriteConfig(run)
    proc, _, month, _ = StartAndFindWindows(session, run, "veltra-schedules")
    pid = proc.pid
    rect = session.geometry(month)[:4]
    img = session.screenshot(os.path.join(args.out, "schedules-start.png"))
    header_h = HeaderHeight(img, rect, Rgb(STORED_LOOKS(87).header))
    Check(header_h > 0, f"no header band found on the month window at {rect}")
    grid = GridRect(rect, header_h)
    today = TokyoNow().date()

    # Hovering today's cell: the popup names the day and its rokuyo.
    cell = CellRect(grid, today)
    x, y = Centre(cell)
    session.x("xdotool", "mousemove", str(x - 3), str(y - 3))
    time.sleep(0.2)
    session.x("xdotool", "mousemove", str(x), str(y))
    popup, name = FindWindow(session, pid, r"^Veltra day popup: ", 15, "the day popup")
    title = name.split(": ", 1)[1]
    Check(title.startswith(f"{today.month}/{today.day} "), f"the popup's title is {title!r}, expected today's date")
    Check(any(r in title.split() for r in ROKUYO), f"the popup's title {title!r} names no rokuyo")
    time.sleep(0.3)
    session.screenshot(os.path.join(args.out, "schedules-popup.png"))
    Say(f"ok: hovering {today} shows the popup {title!r}")

    # The scheduled time: the alarm's lead point is 40 to 100 s from now.
    now = TokyoNow()
    lead_point = (now + datetime.timedelta(seconds=40)).replace(second=0, microsecond=0) \
        + datetime.timedelta(minutes=1)
    at = lead_point + datetime.timedelta(minutes=ALARM_LEAD)
    Check(at.date() == today, "too close to midnight for a schedule today; run the test again later")
    line = f"Meeting [{at:%H:%M}] e2e room"

    session.x("xdotool", "mousemove", str(x), str(y), "click", "1")
    editor, name = FindWindow(session, pid, r"の予定$", 20, "the schedule editor")
    Check(name == f"{today:%Y/%m/%d}の予定", f"the editor's caption is {name!r}")
    # The popup gave way to the editor.
    Check(popup not in session.windows_of(pid), "the day popup stayed up under the editor")
    session.x("xdotool", "windowactivate", "--sync", str(editor), check=False)
    session.x("xdotool", "type", "--delay", "20", "--window", str(editor), line)
    time.sleep(0.3)
    session.screenshot(os.path.join(args.out, "schedules-editor.png"))
    ex, ey = session.geometry(editor)[:2]
    session.x("xdotool", "mousemove", str(ex + 241), str(ey + 219), "click", "1")

    text_file = os.path.join(run.data, "Schedule", f"{today:%Y_%m_%d}.txt")
    WaitFor("the day's text file", lambda: os.path.isfile(text_file), 10)
    content = open(text_file, "rb").read()
    Check(content == (line + "\r\n").encode("cp932"), f"{text_file} holds {content!r}")
    ini = ReadIni(os.path.join(run.data, "Config.ini"))
    Check(ini.get("schedule", {}).get("count") == "1", f"[Schedule] Count is {ini.get('schedule')}")
    Check(ini.get("schedule0", {}).get("date0") == f"{today:%Y/%m/%d}", f"[Schedule0] is {ini.get('schedule0')}")
    Say(f"ok: saving wrote {os.path.basename(text_file)} and the [Schedule0] record")
    PressKey(session, editor, "Escape")
    WaitFor("the editor to close", lambda: editor not in session.windows_of(pid), 10)
    # Off the calendar, so no popup covers the cell while it is watched.
    session.x("xdotool", "mousemove", "5", "5")

    # The blink runs from two minutes before the time; the message comes a
    # minute before it, and the blink goes on while the message is open.
    blink_from = at - datetime.timedelta(minutes=BLINK_LEAD)
    time.sleep(max(0.0, (blink_from - TokyoNow()).total_seconds()) + 1.5)
    blinking, seen = Blinks(session, cell, 10, os.path.join(args.out, "schedules-blink.png"))
    Check(blinking, f"today's cell does not blink before {at:%H:%M}: its colours were {seen}")
    Say(f"ok: today's cell blinks ({seen[0]} / {[c for c in seen if c != seen[0]][0]})")
    wait = (lead_point - TokyoNow()).total_seconds() + 20
    box, name = FindWindow(session, pid, r"^ヴェルトラ$", max(wait, 20), "the alarm message")
    Check(TokyoNow() >= lead_point - datetime.timedelta(seconds=2),
          f"the alarm message came before its time {lead_point:%H:%M:%S}")
    session.screenshot(os.path.join(args.out, "schedules-alarm.png"))
    blinking, seen = Blinks(session, cell, 10, os.path.join(args.out, "schedules-blink-alarm.png"))
    Check(blinking, f"the cell stopped blinking while the message is open: {seen}")
    Say(f"ok: the alarm message appeared at {TokyoNow():%H:%M:%S} and the cell still blinks")
    PressKey(session, box, "Return")
    WaitFor("the alarm message to close", lambda: box not in session.windows_of(pid), 10)

    # The search, from the calendar's menu, opened over the weekday row so
    # that the button's release lands on no enabled item.
    # On a loaded machine the first right click after the alarm message
    # closed sometimes leaves no menu to take the key (seen once in many
    # runs, not understood yet): the menu is asked for up to three times,
    # and each try is told.
    hx, hy = grid[0] + grid[2] // 2, grid[1] + grid[3] // 14
    for attempt in range(1, 4):
        session.x("xdotool", "mousemove", str(hx), str(hy), "click", "3")
        time.sleep(1.0)
        session.x("xdotool", "key", "k")
        try:
            search, _ = FindWindow(session, pid, r"^予定の検索$", 8 if attempt < 3 else 15, "the search window")
            break
        except Failure:
            if attempt == 3:
                raise
            Say(f"the search window did not open on try {attempt}; the menu is asked for again")
            session.x("xdotool", "key", "Escape")
    sx, sy = session.geometry(search)[:2]
    session.x("xdotool", "windowactivate", "--sync", str(search), check=False)
    session.x("xdotool", "mousemove", str(sx + 300), str(sy + 20), "click", "1")
    session.x("xdotool", "type", "--delay", "20", "--window", str(search), "meeting E2E")
    PressKey(session, search, "Return")
    time.sleep(1.0)
    session.screenshot(os.path.join(args.out, "schedules-search.png"))
    # A double click on the first hit opens that day's editor.
    session.x("xdotool", "mousemove", str(sx + 400), str(sy + 120 + 24 + 12), "click", "--repeat", "2",
              "--delay", "80", "1")
    editor, name = FindWindow(session, pid, r"の予定$", 15, "the editor opened from the search hit")
    Check(name == f"{today:%Y/%m/%d}の予定", f"the search hit opened {name!r}")
    Say("ok: the search found the line and its hit opens the day")
    PressKey(session, editor, "Escape")
    Terminate(session, proc, "veltra-schedules")


def main():
    return RunE2E(__doc__, RunChecks, "schedules", "all schedule end-to-end checks passed")

if __name__ == "__main__":
    sys.exit(main())
