#!/usr/bin/env python3
"""Text that stands out on a busy wallpaper, measured from the screen.

The desktop shows a colourful, noisy picture (wallpaper.py) under two
see-through months: month 1 with its text outlined, month 2 without. Every
glyph of a month (caption, 年 and 月へ, weekday names, day numbers, the names
under the days) is found on the screen by its colour; for each pixel on its
edge, the most contrasting pixel within two pixels is what the eye sets that
bit of the glyph against. An outlined glyph stands out when half of its edge
does so at 4.5:1 or more, and nine in ten edge pixels of the month do. Month
2 shows the same measure fails without the outline on this picture, so the
check is not idle. The settings stay as written.

    e2e_outline.py --program build/bin/Veltra --out build/tests/e2e
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wallpaper  # noqa: E402
from xsession import Failure, WaitFor  # noqa: E402
from veltra_e2e import (RunE2E, START_TIMEOUT, STORED_LOOKS, Check, Contrast,  # noqa: E402
                        LogTail, MonthWindows, ReadIni, Say, Terminate, VeltraRun)
from xsession import Rgb  # noqa: E402
from e2e_menu import Windows  # noqa: E402

LOOKS = STORED_LOOKS(87)
TEXT = (Rgb(LOOKS.day_text), Rgb(LOOKS.holiday_text))
REACH = 2


def Glyphs(img, area):
    """Connected runs of pixels in one of the text colours inside `area`,
    each as (colour, set of (x, y)); specks of a few pixels are left out."""
    x0, y0, w, h = area
    colour_at = {}
    for y in range(y0, y0 + h):
        for x, p in zip(range(x0, x0 + w), img.pixels(x0, y, x0 + w, y + 1)):
            for t in TEXT:
                if max(abs(a - b) for a, b in zip(p, t)) <= 6:
                    colour_at[(x, y)] = t
                    break
    seen, glyphs = set(), []
    for start, colour in colour_at.items():
        if start in seen:
            continue
        seen.add(start)
        part, todo = set(), [start]
        while todo:
            x, y = todo.pop()
            part.add((x, y))
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    q = (x + dx, y + dy)
                    if q not in seen and colour_at.get(q) == colour:
                        seen.add(q)
                        todo.append(q)
        if len(part) >= 6:
            glyphs.append((colour, part))
    return glyphs


def EdgeContrasts(img, colour, part):
    """For each pixel on the glyph's edge, the strongest contrast to the
    glyph's colour among the pixels within REACH of it: what the eye sets
    that bit of the glyph against."""
    out = []
    for x, y in part:
        if all((x + dx, y + dy) in part for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
            continue
        out.append(max(Contrast(colour, img.pixel(min(max(x + dx, 0), img.width - 1),
                                                  min(max(y + dy, 0), img.height - 1)))
                       for dx in range(-REACH, REACH + 1) for dy in range(-REACH, REACH + 1)))
    return sorted(out)


def Measure(img, rect):
    """(glyph count, the worst glyph's median edge contrast, where that glyph
    is, the share of all edge pixels under 4.5:1) of a month on the screen."""
    worst, where, edges_all, low = float("inf"), None, 0, 0
    for colour, part in Glyphs(img, rect):
        edges = EdgeContrasts(img, colour, part)
        if edges[len(edges) // 2] < worst:
            worst, where = edges[len(edges) // 2], min(part)
        edges_all += len(edges)
        low += sum(e < 4.5 for e in edges)
    return len(Glyphs(img, rect)), worst, where, low / max(edges_all, 1)


def RunChecks(session, args):
    run = VeltraRun(session, args.program, args.out)
    os.makedirs(run.data)
    with open(os.path.join(run.data, "Config.ini"), "wb") as f:
        # Large enough that the names under the days have whole pixels of ink.
        f.write(b"[Calendar]\r\nCount=2\r\nSameSize=1\r\nTextOutline1=1\r\nTextOutline2=0\r\n"
                b"[CalForm1]\r\nLeft=960\r\nTop=0\r\nWidth=640\r\nHeight=490\r\n"
                b"[CalForm2]\r\nLeft=960\r\nTop=500\r\nWidth=640\r\nHeight=490\r\n")
    name = "veltra-outline"
    proc = run.start(name, {"VELTRA_NO_MODAL": "1"})
    windows = MonthWindows(session, proc.pid)

    def both_there():
        if proc.poll() is not None:
            raise Failure(f"Veltra ended during start-up with {proc.returncode}; its output:\n" + LogTail(session, name))
        try:
            return Windows(session, windows, 2)
        except Failure:
            return None

    found = WaitFor("2 month windows", both_there, START_TIMEOUT)
    rects = {n: session.geometry(m)[:4] for n, (m, _) in found.items()}
    shot = os.path.join(args.out, "outline-wallpaper.png")
    # The see-through shape and the first paint land a little after the windows.
    deadline = time.monotonic() + 30
    while True:
        time.sleep(1.5)
        img = session.screenshot(shot)
        try:
            outlined = Measure(img, rects[1])
            plain = Measure(img, rects[2])
            Check(outlined[0] >= 30 and plain[0] >= 30,
                  f"too few glyphs found on the screen: {outlined[0]} outlined, {plain[0]} plain")
            break
        except Failure:
            if time.monotonic() >= deadline:
                Say(f"screenshot: {shot}")
                raise
    Say(f"screenshot: {shot}")
    for what, m in (("outlined", outlined), ("plain", plain)):
        Say(f"{what} month: {m[0]} glyphs, the worst at {m[2]} stands out at {m[1]:.2f}:1 (median of its "
            f"edge pixels); {m[3]:.0%} of all edge pixels under 4.5:1")
    Check(outlined[1] >= 4.5, f"the outlined glyph at {outlined[2]} stands out at only {outlined[1]:.2f}:1")
    Check(outlined[3] <= 0.1, f"{outlined[3]:.0%} of the outlined glyphs' edge pixels stand out under 4.5:1")
    Check(plain[1] < 4.5, "without the outline every glyph stands out as well: the wallpaper proves nothing")
    Say("ok: every outlined glyph stands out at 4.5:1 or more on the photo-like wallpaper; "
        "without the outline some do not")
    Terminate(session, proc, name)
    ini = ReadIni(os.path.join(run.data, "Config.ini"))
    cal = ini.get("calendar", {})
    Check(cal.get("textoutline1") == "1" and cal.get("textoutline2") == "0",
          f"the outline settings were not kept: {cal}")


def Desktop(session):
    path = os.path.join(session.tmp, "wallpaper.png")
    wallpaper.MakePicture(path, session.width, session.height)
    wallpaper.SetRootPicture(session.display, path, session.width, session.height)


def main():
    return RunE2E(__doc__, RunChecks, "outline", "all outline checks passed", desktop=Desktop)


if __name__ == "__main__":
    sys.exit(main())
