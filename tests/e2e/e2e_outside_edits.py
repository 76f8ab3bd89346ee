#!/usr/bin/env python3
"""Schedule files changed by other programs while the real Veltra runs.

veltra-cal imports a day with a colour while the calendar is up: the day's
cell takes the colour within two seconds (read from the screen's pixels).
Then the editor is opened on that day, the day's file is rewritten by a plain
file write, a line is typed and saved: the file keeps the typed line and the
other program's, and a message says so.

    e2e_outside_edits.py --program build/bin/Veltra --out build/tests/e2e
"""

import datetime
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_schedules import CellColours, CellRect, Centre, FindWindow, HeaderHeight, PressKey  # noqa: E402
from veltra_e2e import RunE2E, STORED_LOOKS, Check, GridRect, Say, StartAndFindWindows, Terminate, VeltraRun  # noqa: E402
from xsession import Image, Rgb, WaitFor  # noqa: E402

TOKYO = datetime.timezone(datetime.timedelta(hours=9))
RED = 0x0000FF  # 0x00BBGGRR
MARK = "――― ほかのプログラムによる変更 ―――"


def WriteConfig(run):
    os.makedirs(run.data, exist_ok=True)
    with open(os.path.join(run.data, "Config.ini"), "wb") as f:
        f.write(b"[Calendar]\r\nCount=1\r\n[Schedule]\r\nIsAlarm=0\r\nIsTenmetu=0\r\n")


def DayIcs(day):
    end = day + datetime.timedelta(days=1)
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//e2e//outside edits//EN\r\n"
            "BEGIN:VEVENT\r\nUID:outside-edit-1@e2e.example\r\nDTSTAMP:20260101T000000Z\r\n"
            f"DTSTART;VALUE=DATE:{day:%Y%m%d}\r\nDTEND;VALUE=DATE:{end:%Y%m%d}\r\n"
            "SUMMARY:outside line\r\nDESCRIPTION:outside line\r\n"
            f"X-VELTRA-KIND:day\r\nX-VELTRA-LINES:1\r\nX-VELTRA-MARK:0\r\nX-VELTRA-COLOR:{RED}\r\n"
            "END:VEVENT\r\nEND:VCALENDAR\r\n")


def Reddish(rgb):
    """The day colour red, as it shows over whatever lies beneath the
    partly see-through month."""
    r, g, b = rgb
    return r > g + 40 and r > b + 40


def ReadSchedule(path):
    data = open(path, "rb").read()
    if data.startswith(b"\xef\xbb\xbf"):
        return data[3:].decode("utf-8")
    return data.decode("cp932")


def RunChecks(session, args):
    run = VeltraRun(session, args.program, args.out)
    WriteConfig(run)
    proc, _, month, _ = StartAndFindWindows(session, run, "veltra-outside-edits")
    pid = proc.pid
    rect = session.geometry(month)[:4]
    img = session.screenshot(os.path.join(args.out, "outside-start.png"))
    header_h = HeaderHeight(img, rect, Rgb(STORED_LOOKS(87).header))
    Check(header_h > 0, f"no header band found on the month window at {rect}")
    grid = GridRect(rect, header_h)
    today = datetime.datetime.now(TOKYO).date()
    # A day of the month that is not today, whose cell has its plain colours.
    day = today.replace(day=14 if today.day == 15 else 15)
    cell = CellRect(grid, day)
    before = CellColours(img, cell)

    # The terminal tool imports the day with a colour while the calendar runs.
    ics = os.path.join(run.root, "outside.ics")
    with open(ics, "w", encoding="utf-8", newline="") as f:
        f.write(DayIcs(day))
    tool = os.path.join(os.path.dirname(args.program), "veltra-cal")
    done = subprocess.run([tool, "--import-ics", ics], env=run.env(), capture_output=True, timeout=60)
    Check(done.returncode == 0, f"veltra-cal --import-ics ended with {done.returncode}: {done.stderr!r}")
    imported = time.monotonic()
    # Only the cell is taken from the screen, and the time counts to the end
    # of taking it: by then the screen showed what the picture holds.
    cx, cy, cw, ch = cell
    shot = os.path.join(args.out, "outside-import-cell.png")
    while True:
        session.x("import", "-window", "root", "-crop", f"{cw}x{ch}+{cx}+{cy}", "+repage", "-depth", "8", shot,
                  timeout=60)
        took = time.monotonic() - imported
        seen = CellColours(Image.Load(shot), (0, 0, cw, ch))
        if (seen != before and Reddish(seen)) or took > 2.0:
            break
        time.sleep(0.05)
    session.screenshot(os.path.join(args.out, "outside-import.png"))
    Check(seen != before and Reddish(seen) and took <= 2.0,
          f"the cell of {day} shows {seen} {took:.1f} s after the import (before: {before})")
    Say(f"ok: the import from the terminal shows on {day} after {took:.1f} s ({before} -> {seen})")

    # The editor open on the day while another program rewrites its file.
    x, y = Centre(cell)
    session.x("xdotool", "mousemove", str(x), str(y), "click", "1")
    editor, name = FindWindow(session, pid, r"の予定$", 20, "the schedule editor")
    Check(name == f"{day:%Y/%m/%d}の予定", f"the editor's caption is {name!r}")
    text_file = os.path.join(run.data, "Schedule", f"{day:%Y_%m_%d}.txt")
    Check(ReadSchedule(text_file) == "outside line\r\n", f"{text_file} holds {ReadSchedule(text_file)!r}")
    scratch = text_file + ".new"
    with open(scratch, "wb") as f:
        f.write("outside line\r\nsecond outside\r\n".encode("cp932"))
    os.replace(scratch, text_file)
    session.x("xdotool", "windowactivate", "--sync", str(editor), check=False)
    session.x("xdotool", "key", "--window", str(editor), "ctrl+End")
    session.x("xdotool", "type", "--delay", "20", "--window", str(editor), "mine")
    time.sleep(0.3)
    ex, ey = session.geometry(editor)[:2]
    session.x("xdotool", "mousemove", str(ex + 241), str(ey + 219), "click", "1")
    box, _ = FindWindow(session, pid, r"^ヴェルトラ$", 15, "the message about the other program's change")
    session.screenshot(os.path.join(args.out, "outside-editor-kept-both.png"))
    kept = ReadSchedule(text_file).split("\r\n")
    Check(kept == ["outside line", "mine", MARK, "second outside", ""], f"{text_file} holds {kept}")
    Say(f"ok: the editor's save kept both texts: {kept[:-1]}")
    PressKey(session, box, "Return")
    WaitFor("the message to close", lambda: box not in session.windows_of(pid), 10)
    PressKey(session, editor, "Escape")
    Terminate(session, proc, "veltra-outside-edits")


def main():
    return RunE2E(__doc__, RunChecks, "outside_edits", "all outside-edit end-to-end checks passed")


if __name__ == "__main__":
    sys.exit(main())
