#!/usr/bin/env python3
"""How the month windows look to someone who keeps them on the desktop all
day, read off the screen of a private X desktop with a compositor.

On the dark first-start background and on a white see-through month: no
glyph carries a fringe of the opaque background colour (every pixel of the
grid is the see-through background, a text colour, or a blend of the two),
today's cell is marked, and the months with long names (May 2026, February
and March 2027, reached with the header's buttons) show them under their day
numbers; in a low window the names stay clear of the numbers. Last, on a
screen of scale 2 the month keeps its proportions while "Config.ini" keeps
the sizes in unscaled pixels. Zoomed crops of glyph edges land in --out.

    e2e_looks.py --program build/bin/Veltra --out build/tests/e2e
"""

import datetime
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, Near, Rgb, WaitFor  # noqa: E402
from veltra_e2e import (RunE2E, FIRST_SIZE, FIRST_START_LOOKS, STORED_LOOKS, Blend, Check, Contrast, GridRect,  # noqa: E402
                        HighlightColour, LogTail, LookAt, MonthWindows, NavButtons, ReadIni, Say,
                        StartAndFindWindows, Terminate, TokyoToday, VeltraRun)

# A pixel farther than this from every blend of the background with a text
# colour is a fringe pixel.
FRINGE_DISTANCE = 24


def SegmentDistance(p, a, b):
    """Distance of colour p from the colours between a and b."""
    ab = [y - x for x, y in zip(a, b)]
    ap = [y - x for x, y in zip(a, p)]
    length = sum(v * v for v in ab)
    t = 0 if length == 0 else max(0.0, min(1.0, sum(u * v for u, v in zip(ab, ap)) / length))
    return sum((x + t * d - y) ** 2 for x, d, y in zip(a, ab, p)) ** 0.5


def CheckNoFringe(img, rect, header_h, looks, skip_cells=()):
    """Every grid pixel outside the given cells is the see-through background,
    a text colour or a blend of the two. Returns the number of glyph-edge
    pixels looked at, so that a blank grid cannot pass."""
    x, y, w, h = rect
    desk = img.pixel(5, 5)
    back = Blend(Rgb(looks.back), desk, looks.alpha)
    texts = (Rgb(looks.day_text), Rgb(looks.holiday_text))
    # An outlined text's black or white outline, smoothed into the background
    # and into the text, is no fringe either.
    outlines = [(0, 0, 0) if Contrast(t, (0, 0, 0)) >= Contrast(t, (255, 255, 255)) else (255, 255, 255)
                for t in texts]
    segments = [(back, t) for t in texts] + [(back, o) for o in outlines] + list(zip(texts, outlines))
    gx, gy, gw, gh = GridRect(rect, header_h)
    cw, ch = gw // 7, gh // 7
    edges, fringe, seen = 0, [], {}
    for py in range(gy, gy + gh):
        for px in range(gx, gx + gw):
            if ((px - gx) // cw, (py - gy) // ch) in skip_cells:
                continue
            p = img.pixel(px, py)
            if p in seen:
                far = seen[p]
            else:
                far = min(SegmentDistance(p, a, b) for a, b in segments)
                seen[p] = far
            if far > FRINGE_DISTANCE:
                fringe.append((px, py, p))
            elif not Near(p, back, 20) and not any(Near(p, t, 20) for t in texts):
                edges += 1
    Check(edges >= 50, f"{looks.name}: only {edges} glyph-edge pixels in the grid; is any text drawn?")
    Check(not fringe, f"{looks.name}: {len(fringe)} fringe pixels next to glyphs (neither the see-through "
          f"background {back} nor a blend of it with the text colours), e.g. {fringe[:6]}")
    return edges


def SaveZoom(shot, rect, header_h, name, out_dir, cells=((0, 0), (3, 2))):
    """Eight-fold crops of grid cells, pixels kept square, for a person to look at."""
    gx, gy, gw, gh = GridRect(rect, header_h)
    cw, ch = gw // 7, gh // 7
    paths = []
    for col, row in cells:
        path = os.path.join(out_dir, f"{name}-zoom-{col}-{row}.png")
        subprocess.run(["convert", shot, "-crop", f"{cw}x{ch}+{gx + col * cw}+{gy + row * ch}", "+repage",
                        "-filter", "point", "-resize", "800%", path], check=True)
        paths.append(path)
    Say(f"zoomed crops: {', '.join(paths)}")


def CellOf(day, month):
    k = month.replace(day=1).isoweekday() % 7  # Sunday first
    return ((day - 1 + k) % 7, (day - 1 + k) // 7 + 1)


def InkRows(img, rect, header_h, cell, colour, tolerance=40):
    """Rows of a cell holding pixels near a colour, relative to the cell's top."""
    gx, gy, gw, gh = GridRect(rect, header_h)
    cw, ch = gw // 7, gh // 7
    x0, y0 = gx + cell[0] * cw, gy + cell[1] * ch
    rows = []
    for r in range(ch):
        if sum(Near(p, colour, tolerance) for p in img.pixels(x0 + 1, y0 + r, x0 + cw - 1, y0 + r + 1)) >= 1:
            rows.append(r)
    return rows


def CheckNamesUnderNumbers(img, rect, header_h, looks, month, days):
    """On holidays the number is in the holiday colour and the names in the
    weekday colour: the names must be there, and all of them below the
    number's lowest row."""
    for day, lines in days:
        cell = CellOf(day, month)
        number = InkRows(img, rect, header_h, cell, Rgb(looks.holiday_text))
        names = InkRows(img, rect, header_h, cell, Rgb(looks.day_text))
        Check(number and names, f"{looks.name}: {month:%Y-%m}-{day:02}: number rows {number}, name rows {names}")
        Check(min(names) > max(number), f"{looks.name}: {month:%Y-%m}-{day:02}: names from row {min(names)} "
              f"reach over the day number (down to row {max(number)})")
        bands = sum(1 for i, r in enumerate(names) if i == 0 or r - names[i - 1] > 1)
        Check(bands >= lines, f"{looks.name}: {month:%Y-%m}-{day:02}: {bands} line(s) of names, expected "
              f"at least {lines}")


def WriteIni(run, text):
    os.makedirs(run.data, exist_ok=True)
    with open(os.path.join(run.data, "Config.ini"), "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("cp932"))


def MonthsBetween(a, b):
    return (b.year - a.year) * 12 + b.month - a.month


def Click(session, point):
    session.x("xdotool", "mousemove", str(point[0]), str(point[1]))
    session.x("xdotool", "click", "1")


def ShowMonth(session, rect, header_h, looks, today, current, wanted, shot):
    """Clicks the header's month buttons from `current` to `wanted`, then
    reads the month off the screen."""
    before, after = NavButtons(session, rect, header_h, shot)
    steps = MonthsBetween(current, wanted)
    for _ in range(abs(steps)):
        Click(session, after if steps > 0 else before)
        time.sleep(0.3)
    LookAt(session, rect, today, looks, shot, wanted if wanted != today.replace(day=1) else None)
    return wanted


def DarkFirstStart(session, args, today):
    run = VeltraRun(session, args.program, args.out)
    proc, _, month, _ = StartAndFindWindows(session, run, "looks-dark")
    rect = session.geometry(month)[:4]
    shot = os.path.join(args.out, "looks-dark.png")
    header_h = LookAt(session, rect, today, FIRST_START_LOOKS, shot)
    edges = CheckNoFringe(session.screenshot(shot), rect, header_h, FIRST_START_LOOKS,
                          skip_cells={CellOf(today.day, today)})
    SaveZoom(shot, rect, header_h, "looks-dark", args.out)
    Say(f"ok: dark first-start month: today marked, {edges} glyph-edge pixels, no fringe")
    Terminate(session, proc, "looks-dark")


def WhiteMonth(session, args, today):
    run = VeltraRun(session, args.program, args.out)
    wx, wy, ww, wh = session.work_area()
    WriteIni(run, "[Calendar]\nCount=1\nShowMonth=0\nAlphaBlendValue_1=87\n"
                  f"[CalForm1]\nLeft={wx + 100}\nTop={wy + 20}\nWidth={FIRST_SIZE}\nHeight={FIRST_SIZE}\n")
    proc, _, month, _ = StartAndFindWindows(session, run, "looks-white")
    rect = session.geometry(month)[:4]
    looks = STORED_LOOKS(87)
    Check(not Near(HighlightColour(Rgb(looks.back)), Rgb(looks.back), 30),
          "today's colour on white is too close to white to be seen")
    shot = os.path.join(args.out, "looks-white-today.png")
    header_h = LookAt(session, rect, today, looks, shot)
    CheckNoFringe(session.screenshot(shot), rect, header_h, looks, skip_cells={CellOf(today.day, today)})
    SaveZoom(shot, rect, header_h, "looks-white", args.out)
    Say("ok: white see-through month: today marked, no fringe around the glyphs")

    # Holidays with long names, and days with a holiday and a solar term.
    current = today.replace(day=1)
    for wanted, days in ((datetime.date(2026, 5, 1), ((3, 1), (4, 1), (5, 2), (6, 1))),
                         (datetime.date(2027, 2, 1), ((11, 1), (23, 1))),
                         (datetime.date(2027, 3, 1), ((21, 2), (22, 1)))):
        shot = os.path.join(args.out, f"looks-white-{wanted:%Y-%m}.png")
        current = ShowMonth(session, rect, header_h, looks, today, current, wanted, shot)
        img = session.screenshot(shot)
        CheckNamesUnderNumbers(img, rect, header_h, looks, wanted, days)
        CheckNoFringe(img, rect, header_h, looks)
        Say(f"ok: {wanted:%B %Y}: holiday names and solar terms under their numbers, no fringe ({shot})")
    Terminate(session, proc, "looks-white")


def LowWindow(session, args, today):
    """350 pixels high: the cells are barely taller than the numbers."""
    run = VeltraRun(session, args.program, args.out)
    wx, wy, _, _ = session.work_area()
    WriteIni(run, "[Calendar]\nCount=1\nShowMonth=1\nMonth=2027/02/01\nAlphaBlendValue_1=87\n"
                  f"[CalForm1]\nLeft={wx + 700}\nTop={wy + 20}\nWidth=500\nHeight=350\n")
    proc, _, month, _ = StartAndFindWindows(session, run, "looks-low")
    rect = session.geometry(month)[:4]
    looks = STORED_LOOKS(87)
    shot = os.path.join(args.out, "looks-low-2027-02.png")
    wanted = datetime.date(2027, 2, 1)
    header_h = LookAt(session, rect, today, looks, shot, wanted)
    img = session.screenshot(shot)
    CheckNamesUnderNumbers(img, rect, header_h, looks, wanted, ((11, 1), (23, 1)))
    CheckNoFringe(img, rect, header_h, looks)
    Say(f"ok: a 500x350 month keeps its holiday names clear of the day numbers ({shot})")
    Terminate(session, proc, "looks-low")


def ScaleTwo(session, args, today):
    """QT_SCALE_FACTOR=2: twice the screen pixels, the same layout, and the
    stored sizes in unscaled pixels."""
    run = VeltraRun(session, args.program, args.out)
    proc = run.start("looks-scale2", {"QT_SCALE_FACTOR": "2"})
    windows = MonthWindows(session, proc.pid)

    def placed():
        if proc.poll() is not None:
            raise Failure(f"Veltra ended at scale 2 with {proc.returncode}:\n" + LogTail(session, "looks-scale2"))
        months, _ = windows.list()
        if 1 not in months:
            return None
        g = session.geometry(months[1][0])
        return g if g and g[2] == 2 * FIRST_SIZE else None

    try:
        g = WaitFor("a month window twice the first-start size", placed, 120)
    except Failure as err:
        raise Failure(f"{err}\nwindows of the process:\n{windows.describe()}") from None
    time.sleep(1.5)
    shot = os.path.join(args.out, "looks-scale2.png")
    session.screenshot(shot)
    Check(g[2:4] == (2 * FIRST_SIZE, 2 * FIRST_SIZE), f"at scale 2 the month window is {g[2]}x{g[3]} pixels")
    Terminate(session, proc, "looks-scale2")
    ini = ReadIni(os.path.join(run.data, "Config.ini"))
    stored = (ini.get("calform1", {}).get("width"), ini.get("calform1", {}).get("height"))
    Check(stored == (str(FIRST_SIZE), str(FIRST_SIZE)),
          f"at scale 2 Config.ini stores the size {stored}, expected {FIRST_SIZE} in unscaled pixels")
    Say(f"ok: at scale 2 the month covers {g[2]}x{g[3]} screen pixels and is stored as "
        f"{FIRST_SIZE}x{FIRST_SIZE} ({shot})")


def main():
    today = TokyoToday()

    def checks(session, args):
        for step in (DarkFirstStart, WhiteMonth, LowWindow, ScaleTwo):
            step(session, args, today)

    return RunE2E(__doc__, checks, "looks", "all checks of the looks passed")

if __name__ == "__main__":
    sys.exit(main())
