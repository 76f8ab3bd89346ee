#!/usr/bin/env python3
"""First start of the real Veltra on a private X desktop, seen from outside.

Starts Xvfb, openbox and xcompmgr, then Veltra in an empty home folder, and
checks what a person would see and what lands on disk: the data folder, one
500 x 500 month window at the bottom-right of the work area with its back
window beneath it, the month drawn in the default colours (from the screen's
pixels), the next and previous month buttons, fading and resizing with the wheel, the see-through toggle,
dragging by the header, a refused second start, and the layout
stored on SIGTERM and found again at the next start.

    veltra_e2e.py --program build/bin/Veltra --out build/tests/e2e
"""

import argparse
import calendar
import datetime
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, Near, Rgb, WaitFor, XSession  # noqa: E402


class Looks:
    """Colours (0x00BBGGRR) and background opacity a month is drawn with."""

    def __init__(self, name, back, header, caption, alpha=87, day_text=12042541, holiday_text=8548821):
        self.name = name
        self.back = back
        self.header = header
        self.caption = caption
        self.alpha = alpha
        self.day_text = day_text
        self.holiday_text = holiday_text


# Without any "Config.ini" every month takes the settings dialog's initial
# colours and a lime caption.
FIRST_START_LOOKS = Looks("first start", back=10757677, header=14579830, caption=0x00FF00)
# A "Config.ini" written by hand without colour keys: every month is white
# with a money-green header, its caption in the weekday colour.
def STORED_LOOKS(alpha):
    return Looks("stored", back=0xFFFFFF, header=12639424, caption=12042541, alpha=alpha)

# The end of a first start stores the looks it started with, so the restart
# shows the same colours (with the opacity the wheel left).
def RESTART_LOOKS(alpha):
    return Looks("restart", back=10757677, header=14579830, caption=0x00FF00, alpha=alpha)

FIRST_SIZE = 500

# Generous: the sanitized build starts several times slower.
START_TIMEOUT = 120
# The exit code of a run with a check that cannot be made here, which CTest
# reports as skipped: a check not made is never a pass.
SKIP = 77
SUB_FOLDERS = ("Schedule", "AllwaysSchedule", "WeatherIcon")
SECOND_START_MESSAGE = "既に起動しています"


def Say(*args):
    print(*args, flush=True)


def Check(cond, message):
    if not cond:
        raise Failure(message)


def TokyoToday():
    return datetime.datetime.now(datetime.timezone(datetime.timedelta(hours=9))).date()


def ToHls(rgb):
    """The 0-240 hue/luminance/saturation of an (r, g, b) colour."""
    r, g, b = rgb
    mx, mn = max(rgb), min(rgb)
    lum = ((mx + mn) * 240 + 255) // 510
    if mx == mn:
        return 160, lum, 0
    d = mx - mn
    if lum <= 120:
        sat = int((d * 240 + (mx + mn) / 2) // (mx + mn))
    else:
        sat = int((d * 240 + (510 - mx - mn) / 2) // (510 - mx - mn))
    rd, gd, bd = (int(((mx - c) * 40 + d / 2) // d) for c in rgb)
    if r == mx:
        hue = bd - gd
    elif g == mx:
        hue = 80 + rd - bd
    else:
        hue = 160 + gd - rd
    hue = hue + 240 if hue < 0 else hue - 240 if hue > 240 else hue
    return hue, lum, sat


def FromHls(hue, lum, sat):
    if sat == 0:
        return tuple(min(255, round(lum * 255 / 240)) for _ in range(3))
    m2 = (lum * (240 + sat) + 120) / 240 if lum <= 120 else lum + sat - (lum * sat + 120) / 240
    m1 = 2 * lum - m2

    def part(h):
        h = h + 240 if h < 0 else h - 240 if h > 240 else h
        if h < 40:
            v = m1 + ((m2 - m1) * h + 20) / 40
        elif h < 120:
            v = m2
        elif h < 160:
            v = m1 + ((m2 - m1) * (160 - h) + 20) / 40
        else:
            v = m1
        return round(v)

    return tuple(max(0, min(255, round((part(h) * 255 + 120) / 240))) for h in (hue + 80, hue, hue - 80))


def Contrast(a, b):
    """The accessibility guidelines' contrast ratio of two (r, g, b) colours."""
    def lum(rgb):
        lin = [c / 255 / 12.92 if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in rgb]
        return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]
    la, lb = lum(a), lum(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def ReadableFill(fill, text, avoid):
    """The fill's hue with the luminance nearest to it at which the day
    number reads at 4.5:1 (else 3:1), kept 20 steps from the grid's."""
    hue, lum, sat = ToHls(fill)
    avoid_l = ToHls(avoid)[1]
    if Contrast(fill, text) >= 4.5 and abs(lum - avoid_l) >= 20:
        return fill
    best, best_ratio = fill, -1
    for target in (4.5, 3.0):
        for step in range(241):
            for l in (lum + step, lum - step):
                if l < 0 or l > 240 or abs(l - avoid_l) < 20:
                    continue
                c = FromHls(hue, l, sat)
                ratio = Contrast(c, text)
                if ratio >= target:
                    return c
                if ratio > best_ratio:
                    best, best_ratio = c, ratio
    return best


def HighlightColour(rgb, text=None):
    """The today-cell fill: the colour 50 steps lighter (or darker, when it is
    already strongly saturated and light, or when lighter would pass white) on
    the 0-240 hue/luminance/saturation scale; with the day number's colour,
    moved in luminance until the number reads on it."""
    hue, lum, sat = ToHls(rgb)
    # Where lighter would run into white (a white or pale month), darker.
    lum = lum + 50 if (sat <= 220 or lum < 50) and lum + 50 <= 240 else lum - 50
    out = FromHls(hue, lum, sat)
    return out if text is None else ReadableFill(out, text, rgb)


def Blend(front, back, alpha):
    return tuple(round(f * alpha / 255 + b * (255 - alpha) / 255) for f, b in zip(front, back))


class VeltraRun:
    """The program's private surroundings: home, config and runtime folders."""

    def __init__(self, session, program, out_dir):
        self.session = session
        self.program = program
        self.out_dir = out_dir
        # Inside the session's folder, so that closing the session removes it.
        self.root = tempfile.mkdtemp(prefix="veltra-e2e-", dir=session.tmp)
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "runtime")
        # A desktop user's home has a Documents folder; without one the
        # program falls back to the home folder itself.
        os.makedirs(os.path.join(self.home, "Documents"))
        os.makedirs(self.runtime, mode=0o700)
        self.data = os.path.join(self.home, "Documents", "Quenlo", "VeltraData")

    def env(self, extra=None):
        env = self.session.env({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
            "XDG_DATA_HOME": os.path.join(self.root, "share"),
            "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "TZ": "Asia/Tokyo",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=0"),
        })
        env.update(extra or {})
        return env

    def start(self, name, extra_env=None):
        return self.session.spawn(name, [self.program], env=self.env(extra_env), cwd=self.home)


class MonthWindows:
    """The month and back windows of one process, told apart by title."""

    MONTH_TITLE = re.compile(r"^Veltra month (\d+)$")
    BACK_TITLE = re.compile(r"^Veltra back (\d+)$")

    def __init__(self, session, pid):
        self.session = session
        self.pid = pid

    def list(self):
        months, backs = {}, {}
        for wid in self.session.windows_of(self.pid):
            title = self.session.title(wid)
            for pattern, into in ((self.MONTH_TITLE, months), (self.BACK_TITLE, backs)):
                m = pattern.match(title)
                if m:
                    into.setdefault(int(m.group(1)), []).append(wid)
        return months, backs

    def describe(self):
        lines = []
        for wid in self.session.windows_of(self.pid):
            lines.append(f"  0x{wid:x} {self.session.title(wid)!r} {self.session.geometry(wid)}")
        return "\n".join(lines) or "  (none)"


def LogTail(session, name, lines=40):
    try:
        with open(os.path.join(session.log_dir, f"{name}.log"), "rb") as f:
            text = f.read().decode(errors="replace")
    except OSError:
        return "(no log)"
    return "\n".join(text.splitlines()[-lines:]) or "(empty)"


def CheckDataFolder(run):
    Check(os.path.isdir(run.data), f"data folder {run.data} was not created")
    missing = [s for s in SUB_FOLDERS if not os.path.isdir(os.path.join(run.data, s))]
    Check(not missing, f"sub-folders missing in {run.data}: {missing}")
    # The settings file comes into being with the first write, not at start.
    Check(not os.path.exists(os.path.join(run.data, "Config.ini")),
          "Config.ini exists right after a first start; it should appear only when settings are stored")


def CheckPlacement(session, month, back):
    wx, wy, ww, wh = session.work_area()
    want = (wx + ww - FIRST_SIZE, wy + wh - FIRST_SIZE, FIRST_SIZE, FIRST_SIZE)

    def placed():
        mg, bg = session.geometry(month), session.geometry(back)
        return (mg, bg) if mg[:4] == want and bg[:4] == want else None

    # A slow start may still be placing the windows; what stays wrong fails below.
    try:
        mg, bg = WaitFor("the windows to be placed", placed, 15)
    except Failure:
        mg, bg = session.geometry(month), session.geometry(back)
    Check(mg[:4] == want, f"month window at {mg[:4]}, expected {want} (work area {wx},{wy} {ww}x{wh})")
    Check(bg[:4] == mg[:4], f"back window at {bg[:4]}, month window at {mg[:4]}: they must coincide")
    groups = session.visible_stacking()
    mi, bi = session.stack_index(month, groups), session.stack_index(back, groups)
    Check(mi is not None and bi is not None and bi == mi - 1,
          f"back window must lie directly beneath its month window (stack positions among the visible "
          f"windows: back {bi}, month {mi})")
    return mg[:4]


def FindHeader(img, rect, looks):
    """Height of the band at the window's top that is painted in the header colour."""
    x, y, w, h = rect
    header = Rgb(looks.header)
    # The caption's outline (black or white) belongs to the header too.
    band = (header, (0, 0, 0), (255, 255, 255))
    height = 0
    for row in range(y, y + h):
        share = sum(any(Near(p, c, 10) for c in band) for p in img.pixels(x, row, x + w, row + 1)) / w
        if share < 0.3:
            break
        height += 1
    return height


def GridRect(rect, header_h):
    """The day grid below the header: a multiple of 7 wide and high, centred
    across, 3 pixels above the window's bottom edge."""
    x, y, w, h = rect
    gw = w - 6 - (w - 6) % 7
    gx = x + ((w - gw) // 2 if (w - 6) % 7 else 3)
    gh = h - header_h - 3
    gh -= gh % 7
    return gx, y + header_h, gw, gh


def CheckPixels(img, rect, today, looks, shown=None):
    """Reads the month off the screen: the header band, the tinted background,
    which grid cells carry text, and which one is filled as today. `shown` is
    a day of the month on screen when that is not today's."""
    x, y, w, h = rect
    desk = img.pixel(5, 5)
    back = Blend(Rgb(looks.back), desk, looks.alpha)
    text_colours = (Rgb(looks.day_text), Rgb(looks.holiday_text))
    # Today's number is in the weekday or the holiday colour.
    highlights = [HighlightColour(Rgb(looks.back), t) for t in text_colours]

    header_h = FindHeader(img, rect, looks)
    Check(15 <= header_h <= 90,
          f"{looks.name}: no header band in the header colour {Rgb(looks.header)} at the window's top "
          f"(found {header_h} rows; pixel at the top-left corner {img.pixel(x + 1, y + 1)})")
    caption = sum(Near(p, Rgb(looks.caption), 40) for p in img.pixels(x, y, x + w, y + header_h))
    Check(caption >= 30, f"{looks.name}: no caption text in {Rgb(looks.caption)} in the header ({caption} pixels)")

    gx, gy, gw, gh = GridRect(rect, header_h)
    cw, ch = gw // 7, gh // 7

    grid = list(img.pixels(gx, gy, gx + gw, gy + gh))
    counts = {}
    for p in grid:
        counts[p] = counts.get(p, 0) + 1
    common = max(counts, key=counts.get)
    Check(Near(common, back, 12),
          f"{looks.name}: grid background {common} is not the back colour {Rgb(looks.back)} at opacity {looks.alpha} "
          f"over the desktop {desk} (expected about {back})")

    inked, filled = set(), {}
    for row in range(7):
        for col in range(7):
            # A small margin keeps a pixel or two of misjudged edges out.
            cx0, cy0 = gx + col * cw + 3, gy + row * ch + 2
            cells = list(img.pixels(cx0, cy0, cx0 + cw - 6, cy0 + ch - 4))
            ink = sum(any(Near(p, t, 30) for t in text_colours) for p in cells)
            if ink >= 15:
                inked.add((col, row))
            filled[(col, row)] = max(sum(Near(p, h, 14) for p in cells) for h in highlights) / len(cells)

    month = (shown or today).replace(day=1)
    k = (month.isoweekday() % 7)  # Sunday first, as in a first start
    days = calendar.monthrange(month.year, month.month)[1]
    want = {(c, 0) for c in range(7)}
    want |= {((d - 1 + k) % 7, (d - 1 + k) // 7 + 1) for d in range(1, days + 1)}
    Check(inked == want,
          f"{looks.name}: cells with text do not match {month:%B %Y}: unexpected {sorted(inked - want)}, "
          f"empty {sorted(want - inked)} (col,row; grid at {gx},{gy} {gw}x{gh})")
    # A white month has no lighter shade to mark today with.
    if month == today.replace(day=1) and not all(Near(h, Rgb(looks.back), 14) for h in highlights):
        today_cell = ((today.day - 1 + k) % 7, (today.day - 1 + k) // 7 + 1)
        best = max(filled, key=filled.get)
        Check(best == today_cell and filled[best] > 0.3,
              f"{looks.name}: today's cell {today_cell} should be filled with one of {highlights}; the most filled "
              f"cell is {best} ({filled[best]:.0%})")
    return header_h


def Drag(session, month, back, header_h):
    """Drags the header by about (-400, -300). The window manager takes over
    a few pixels into the drag, at a moment that depends on how busy the
    program is, so the check is that the window follows the pointer from
    then on, and that the back window ends where the month window does."""
    x, y, w, h = session.geometry(month)[:4]
    px, py = x + w // 2, y + max(3, header_h // 3)

    def point(nx, ny):
        nonlocal px, py
        px, py = nx, ny
        session.x("xdotool", "mousemove", str(px), str(py))

    point(px, py)
    time.sleep(0.3)
    session.x("xdotool", "mousedown", "1")
    try:
        # Small steps past the 4-pixel threshold until the window moves along.
        deadline = time.monotonic() + 20
        while session.geometry(month)[:2] == (x, y):
            if time.monotonic() >= deadline:
                raise Failure(f"the month window did not start to follow a header drag (pointer moved by "
                              f"{px - x - w // 2}, {py - y - max(3, header_h // 3)})")
            point(px - 3, py - 2)
            time.sleep(0.2)
        time.sleep(0.3)
        x1, y1 = session.geometry(month)[:2]
        from_x, from_y = px, py
        for _ in range(20):
            point(px - 20, py - 15)
            time.sleep(0.05)
        time.sleep(0.3)
    finally:
        session.x("xdotool", "mouseup", "1")
    want = (x1 + px - from_x, y1 + py - from_y)

    def moved():
        mg, bg = session.geometry(month), session.geometry(back)
        if abs(mg[0] - want[0]) <= 3 and abs(mg[1] - want[1]) <= 3 and bg[:2] == mg[:2]:
            return mg
        return None

    try:
        end = WaitFor("the month window and its back window to follow the header drag", moved, 30)[:4]
    except Failure as err:
        raise Failure(f"{err}: month now {session.geometry(month)[:4]}, back {session.geometry(back)[:4]}, "
                      f"expected at {want}; started at {(x, y)}") from None
    # The window manager swallows the button's release; crossing the header
    # afterwards without a button must not start another move.
    time.sleep(0.5)
    for i in range(10):
        point(end[0] + 100 + 20 * i, end[1] + max(3, header_h // 3))
        time.sleep(0.05)
    time.sleep(0.5)
    after = session.geometry(month)[:4]
    Check(after == end, f"the month window moved from {end} to {after} when the pointer crossed its header "
          f"with no button held, after a drag")
    return end


BUTTON_BORDER = (0x80, 0x80, 0x80)


def NavButtons(session, rect, header_h, shot):
    """Screen centres of the previous- and next-month buttons of calendar 1,
    found by their grey borders on the header's middle row: they are sized
    from the header's font, so their place follows the window's size."""
    x, y, w, _ = rect
    img = session.screenshot(shot)
    row = y + header_h // 2
    borders = [px for px in range(x, x + min(w, 200)) if Near(img.pixel(px, row), BUTTON_BORDER, 6)]
    edges = [b for i, b in enumerate(borders) if i == 0 or b - borders[i - 1] > 1]
    Check(len(edges) >= 4, f"no two month buttons at the header's left (grey borders at {borders} on row {row})")
    return ((edges[0] + edges[1]) // 2, row), ((edges[2] + edges[3]) // 2, row)


def Navigate(session, month, header_h, today, shot):
    """The next-month button, then the previous-month button, of calendar 1."""
    rect = session.geometry(month)[:4]
    before, after = NavButtons(session, rect, header_h, shot)
    next_month = (today.replace(day=1) + datetime.timedelta(days=32)).replace(day=1)
    for (button_x, top), shown in ((after, next_month), (before, None)):
        session.x("xdotool", "mousemove", str(button_x), str(top))
        session.x("xdotool", "click", "1")
        LookAt(session, rect, today, FIRST_START_LOOKS, shot, shown)


def BackAlpha(session, back):
    out = session.x("xprop", "-id", str(back), "_NET_WM_WINDOW_OPACITY", check=False)
    m = re.search(r"=\s*(\d+)", out)
    return round(int(m.group(1)) * 255 / 0xFFFFFFFF) if m else 255


def Wheel(session, month, back, header_h):
    """After a click on the header, one notch toward the user over the
    weekday row (more opaque by 20), then one over the header (10 % larger);
    the back window keeps up."""
    x, y, w, h = session.geometry(month)[:4]
    gx, gy, gw, gh = GridRect((x, y, w, h), header_h)
    alpha = BackAlpha(session, back)
    # The wheel acts on the calendar clicked last.
    session.x("xdotool", "mousemove", str(x + w // 2), str(y + max(3, header_h // 3)))
    session.x("xdotool", "click", "1")
    session.x("xdotool", "mousemove", str(gx + gw // 14), str(gy + gh // 14))
    # Wheel steps closer than half a second apart count once.
    time.sleep(0.6)
    session.x("xdotool", "click", "5")
    try:
        WaitFor("the background to turn more opaque", lambda: BackAlpha(session, back) == alpha + 20, 20)
    except Failure:
        raise Failure(f"a wheel notch over the weekday row left the back window's opacity at "
                      f"{BackAlpha(session, back)}, expected {alpha + 20}") from None

    session.x("xdotool", "mousemove", str(x + w // 2), str(y + max(3, header_h // 3)))
    time.sleep(0.6)
    session.x("xdotool", "click", "5")
    size = (round(w * 1.1), round(h * 1.1))

    def resized():
        mg, bg = session.geometry(month), session.geometry(back)
        return mg[:4] if mg[2:4] == size and bg[:4] == mg[:4] else None

    try:
        rect = WaitFor("the month and back windows to grow by 10 %", resized, 20)
    except Failure as err:
        raise Failure(f"{err}: month now {session.geometry(month)[:4]}, back {session.geometry(back)[:4]}, "
                      f"expected {size[0]}x{size[1]}") from None
    return rect, alpha + 20


def SeeThrough(session, month, back, header_h):
    """A double click on the weekday row makes the background fully
    see-through; a second one brings the opacity back."""
    x, y, w, h = session.geometry(month)[:4]
    gx, gy, gw, gh = GridRect((x, y, w, h), header_h)
    before = BackAlpha(session, back)
    session.x("xdotool", "mousemove", str(gx + gw * 3 // 14), str(gy + gh // 14))
    for want in (0, before):
        time.sleep(0.6)  # apart from the last click, so that it is not a triple click
        session.x("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
        try:
            WaitFor(f"the opacity to become {want}", lambda: BackAlpha(session, back) == want, 20)
        except Failure:
            raise Failure(f"a double click on the weekday row left the opacity at {BackAlpha(session, back)}, "
                          f"expected {want}") from None


def ReadIni(path):
    with open(path, "rb") as f:
        text = f.read().decode("cp932")
    sections, current = {}, None
    for line in text.splitlines():
        line = line.strip()
        m = re.match(r"^\[(.*)\]$", line)
        if m:
            current = sections.setdefault(m.group(1).lower(), {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key.strip().lower()] = value.strip()
    return sections


def CheckStoredLayout(run, rect, alpha, today):
    path = os.path.join(run.data, "Config.ini")
    Check(os.path.isfile(path), f"{path} was not written at the end")
    ini = ReadIni(path)
    cal = ini.get("calendar", {})
    want = {
        ("calendar", "count"): "1",
        ("calendar", "showmonth"): "0",
        ("calendar", "todaycalendarno"): "1",
        ("calform1", "left"): str(rect[0]),
        ("calform1", "top"): str(rect[1]),
        ("calform1", "width"): str(rect[2]),
        ("calform1", "height"): str(rect[3]),
        ("calendar", "transparent1"): "0",
        ("calendar", "alphablendvalue_1"): str(alpha),
    }
    wrong = {f"[{s}] {k}": (ini.get(s, {}).get(k), v) for (s, k), v in want.items() if ini.get(s, {}).get(k) != v}
    Check(not wrong, f"Config.ini holds wrong values (found, expected): {wrong}\n{open(path, 'rb').read()!r}")
    # The year and month fields keep the last month navigated to away from
    # the current one, and "Month" is stored from them.
    month = cal.get("month", "")
    later = (today.replace(day=1) + datetime.timedelta(days=32)).replace(day=1)
    Check(re.fullmatch(rf"({today:%Y/%m}/\d\d|{later:%Y/%m}/01)", month),
          f"[Calendar] Month is {month!r}, expected a date in {today:%Y/%m} or {later:%Y/%m}/01")
    Check("calform2" not in ini and "transparent2" not in cal and "alphablendvalue_2" not in cal,
          f"keys for a second calendar written though only one is shown: {sorted(ini)} {sorted(cal)}")


def StartAndFindWindows(session, run, name, extra_env=None):
    """Starts the program and waits for exactly one month window and one back window."""
    proc = run.start(name, extra_env)
    windows = MonthWindows(session, proc.pid)

    def one_of_each():
        if proc.poll() is not None:
            raise Failure(f"Veltra ended during start-up with {proc.returncode}; its output:\n"
                          + LogTail(session, name))
        months, backs = windows.list()
        return (months, backs) if 1 in months and 1 in backs else None

    try:
        WaitFor("month window 1 and back window 1", one_of_each, START_TIMEOUT)
    except Failure as err:
        raise Failure(f"{err}\nwindows of the process:\n{windows.describe()}") from None
    # Let the first paint land before looking.
    time.sleep(1.0)
    months, backs = windows.list()
    Check(len(months) == 1 and len(months[1]) == 1 and len(backs) == 1 and len(backs[1]) == 1,
          f"expected exactly one month window and one back window:\n{windows.describe()}")
    Say(f"{name}: month window 0x{months[1][0]:x}, back window 0x{backs[1][0]:x}")
    return proc, windows, months[1][0], backs[1][0]


def LookAt(session, rect, today, looks, shot, shown=None):
    """Screenshot and pixel checks, repeated for a while: the see-through
    shape follows the first paint a little later, more so when sanitized."""
    deadline = time.monotonic() + 30
    while True:
        img = session.screenshot(shot)
        try:
            header_h = CheckPixels(img, rect, today, looks, shown)
            break
        except Failure:
            if time.monotonic() >= deadline:
                Say(f"screenshot: {shot}")
                raise
            time.sleep(0.5)
    Say(f"screenshot: {shot}")
    Say(f"ok: {shown or today:%B %Y} drawn in the {looks.name} colours (header {header_h} px high)")
    return header_h


def Terminate(session, proc, name):
    proc.send_signal(signal.SIGTERM)
    try:
        rc = proc.wait(START_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"{name} did not end within its time after SIGTERM") from None
    Check(rc == 0, f"{name} ended with {rc} after SIGTERM, expected 0; its output:\n" + LogTail(session, name))


def RunChecks(session, args):
    run = VeltraRun(session, args.program, args.out)
    today = TokyoToday()
    first, windows, month, back = StartAndFindWindows(session, run, "veltra-first")

    CheckDataFolder(run)
    Say("ok: data folder and sub-folders created, no Config.ini yet")
    rect = CheckPlacement(session, month, back)
    Say(f"ok: one {rect[2]}x{rect[3]} month window at {rect[0]},{rect[1]} over its back window")
    header_h = LookAt(session, rect, today, FIRST_START_LOOKS, os.path.join(args.out, "veltra-first-start.png"))

    Navigate(session, month, header_h, today, os.path.join(args.out, "veltra-next-month.png"))
    rect, alpha = Wheel(session, month, back, header_h)
    Say(f"ok: the wheel made the background opacity {alpha} and the calendar {rect[2]}x{rect[3]} "
        f"at {rect[0]},{rect[1]}")
    SeeThrough(session, month, back, header_h)
    Say(f"ok: a double click on the weekday row toggled the background to see-through and back to {alpha}")
    rect = Drag(session, month, back, header_h)
    Say(f"ok: header drag moved the month and back windows to {rect[0]},{rect[1]}")
    session.screenshot(os.path.join(args.out, "veltra-after-drag.png"))

    second = run.start("veltra-second", {"VELTRA_NO_MODAL": "1"})
    try:
        rc = second.wait(START_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("a second start did not end on its own") from None
    log = LogTail(session, "veltra-second")
    Check(rc == 0, f"a second start ended with {rc}, expected 0; its output:\n{log}")
    Check(SECOND_START_MESSAGE in log, f"a second start did not say that the calendar runs; its output:\n{log}")
    Check(first.poll() is None, "the first instance ended when a second one was started")
    months, backs = windows.list()
    Check(len(months) == 1 and len(months[1]) == 1, f"after a second start:\n{windows.describe()}")
    Say("ok: a second start was refused with exit code 0; the first one still runs")

    Terminate(session, first, "veltra-first")
    CheckStoredLayout(run, rect, alpha, today)
    Say("ok: SIGTERM stored the layout in Config.ini and ended the program")

    # The next start reads what was stored: same place and size, and a
    # background that is still see-through.
    again, _, month, back = StartAndFindWindows(session, run, "veltra-restart")
    now = session.geometry(month)[:4]
    Check(now == rect, f"after a restart the month window is at {now}, stored was {rect}")
    Check(session.geometry(back)[:4] == now, f"after a restart the back window is at {session.geometry(back)[:4]}")
    Say(f"ok: the restart put the month window back at {now[0]},{now[1]}")
    Check(BackAlpha(session, back) == alpha, f"after a restart the opacity is {BackAlpha(session, back)}, "
          f"stored was {alpha}")
    LookAt(session, now, today, RESTART_LOOKS(alpha), os.path.join(args.out, "veltra-restart.png"))
    Terminate(session, again, "veltra-restart")


def RunInXSession(args, checks, name, done=None, failure_note="", desktop=None):
    """Starts a private X session, runs checks(session, args) and reports; the
    exit code is 0 only when every check passed. checks returns what it could
    not check here, if anything, as text: the run then ends with SKIP once
    the others passed. A screenshot of a failure and the logs of every
    process go under args.out."""
    os.makedirs(args.out, exist_ok=True)
    log_dir = os.path.join(args.out, "logs" if name == "veltra" else f"logs-{name}")
    os.makedirs(log_dir, exist_ok=True)

    # A SIGTERM (ctest giving up) still runs the clean-up below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(124))
    session = XSession(log_dir=log_dir)
    try:
        session.start(desktop=desktop)
        Say(f"X server {session.display}, work area {session.work_area()}")
        not_checked = checks(session, args)
    except Failure as err:
        Say(f"FAILED{failure_note}: {err}")
        try:
            path = os.path.join(args.out, f"{name}-failure.png")
            session.screenshot(path)
            Say(f"screen at the failure: {path}")
        except Exception:
            pass
        Say(f"logs of every process: {log_dir}")
        return 1
    except Exception:
        traceback.print_exc()
        Say(f"logs of every process: {log_dir}")
        return 1
    finally:
        session.close()
    if isinstance(not_checked, str) and not_checked:
        Say(f"SKIPPED: not checked here: {not_checked}; the other checks passed")
        return SKIP
    if done:
        Say(done)
    return 0


def RunE2E(description, checks, name, done, desktop=None):
    """Parses --program and --out and runs checks(session, args) in a private
    X session (RunInXSession)."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the Veltra executable")
    parser.add_argument("--out", required=True, help="folder for the screenshots and logs")
    args = parser.parse_args()
    args.out = os.path.abspath(args.out)
    args.program = os.path.abspath(args.program)
    return RunInXSession(args, checks, name, done, desktop=desktop)


def main():
    return RunE2E(__doc__, RunChecks, "veltra", "all end-to-end checks passed")


if __name__ == "__main__":
    sys.exit(main())
