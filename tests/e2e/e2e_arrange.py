#!/usr/bin/env python3
"""Twelve months arranged on a 1600 x 1000 screen, and Qt's own texts in
Japanese, seen from outside.

Starts Veltra on a private X desktop with a "Config.ini" that asks for
twelve months but gives none of them a place (as a hand-written file or one
cut short before the first end would): the months come up arranged, every
one wholly inside the work area and over no other, their places on disk at
once. A month dragged out of its place goes back to it with the menu's
"カレンダーを整列". The schedule editor's question on Escape is a standard
message box; the process has Qt's Japanese translation loaded although its
locale is C.

    e2e_arrange.py --program build/bin/Veltra --out build/tests/e2e
"""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, WaitFor  # noqa: E402
from veltra_e2e import (RunE2E, START_TIMEOUT, Check, LogTail, MonthWindows, ReadIni, Say,  # noqa: E402
                        Terminate, VeltraRun)
from e2e_menu import Click, Inside, Menu, Windows  # noqa: E402

COUNT = 12


def Overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def CheckArranged(session, run, found, what):
    area = session.work_area()
    rects = {n: session.geometry(m)[:4] for n, (m, _) in found.items()}
    outside = {n: r for n, r in rects.items() if not Inside(r, area)}
    Check(not outside, f"{what}: months outside the work area {area}: {outside}")
    over = [(a, b) for a in rects for b in rects if a < b and Overlap(rects[a], rects[b])]
    Check(not over, f"{what}: months over one another {over}; places {rects}")
    sizes = {r[2:] for r in rects.values()}
    Check(len(sizes) == 1, f"{what}: cells of different sizes {sizes}")
    # Month order, row by row.
    order = sorted(rects, key=lambda n: (rects[n][1], rects[n][0]))
    Check(order == sorted(rects), f"{what}: months out of order on screen: {order}")
    last = rects[max(rects)]
    Check(last[0] + last[2] == area[0] + area[2] and last[1] + last[3] == area[1] + area[3],
          f"{what}: the last month at {last} is not in the work area's bottom-right corner {area}")
    for n, (m, b) in found.items():
        Check(session.geometry(b)[:4] == rects[n], f"{what}: back window {n} at {session.geometry(b)[:4]}, "
              f"its month at {rects[n]}")
    ini = ReadIni(os.path.join(run.data, "Config.ini"))
    stored = {n: tuple(int(ini.get(f"calform{n}", {}).get(k, -1)) for k in ("left", "top", "width", "height"))
              for n in rects}
    Check(stored == rects, f"{what}: stored places {stored} differ from the screen's {rects}")
    return rects


def DragBy(session, rect, dx, dy):
    x, y, w, _ = rect
    session.x("xdotool", "mousemove", str(x + w // 2), str(y + 6))
    time.sleep(0.3)
    session.x("xdotool", "mousedown", "1")
    try:
        for _ in range(10):
            session.x("xdotool", "mousemove_relative", "--", str(dx // 10), str(dy // 10))
            time.sleep(0.05)
    finally:
        session.x("xdotool", "mouseup", "1")


def QtTranslationLoaded(pid):
    with open(f"/proc/{pid}/maps") as f:
        return any(line.rstrip().endswith("qtbase_ja.qm") for line in f)


def JapaneseQuestion(session, run, proc, rect):
    """A day clicked, a letter typed and Escape: the editor asks with a
    standard box of Qt's buttons."""
    before = set(session.windows_of(proc.pid))
    Click(session, rect[0] + rect[2] // 2, rect[1] + rect[3] * 2 // 3)

    def editor():
        new = [w for w in set(session.windows_of(proc.pid)) - before if session.title(w).endswith("の予定")]
        return new[0] if new else None

    ed = WaitFor("the schedule editor", editor, 30)
    time.sleep(1.0)
    session.x("xdotool", "windowactivate", "--sync", str(ed), check=False)
    session.x("xdotool", "type", "--window", str(ed), "x")
    time.sleep(0.3)
    # Listed before the key: on a fast machine the box is up before a
    # listing made after it.
    seen = set(session.windows_of(proc.pid))
    session.x("xdotool", "key", "--window", str(ed), "Escape")

    def box():
        new = [w for w in set(session.windows_of(proc.pid)) - seen if session.title(w) == "ヴェルトラ"]
        return new[0] if new else None

    try:
        question = WaitFor("the question whether to save", box, 30)
    except Failure as err:
        titles = [session.title(w) for w in session.windows_of(proc.pid)]
        raise Failure(f"{err}; windows: {titles}") from None
    time.sleep(0.5)
    session.screenshot(os.path.join(run.out_dir, "arrange-japanese-buttons.png"))
    Check(QtTranslationLoaded(proc.pid), "Qt's Japanese translation (qtbase_ja.qm) is not loaded; "
          "the question's buttons read in English")
    # "いいえ(&N)": nothing is saved, the editor closes.
    session.x("xdotool", "key", "--window", str(question), "n")
    WaitFor("the editor to close", lambda: editor() is None, 30)
    Say("ok: the editor's question is a standard box with Qt's Japanese translation loaded (locale C): "
        "arrange-japanese-buttons.png")


def RunChecks(session, args):
    run = VeltraRun(session, args.program, args.out)
    os.makedirs(run.data)
    with open(os.path.join(run.data, "Config.ini"), "wb") as f:
        f.write(f"[Calendar]\r\nCount={COUNT}\r\n".encode())
    name = "veltra-arrange"
    proc = run.start(name, {"VELTRA_NO_MODAL": "1"})
    windows = MonthWindows(session, proc.pid)

    def all_there():
        if proc.poll() is not None:
            raise Failure(f"Veltra ended during start-up with {proc.returncode}; its output:\n" + LogTail(session, name))
        try:
            return Windows(session, windows, COUNT)
        except Failure:
            return None

    found = WaitFor(f"{COUNT} month windows", all_there, START_TIMEOUT)
    time.sleep(1.5)
    rects = CheckArranged(session, run, found, "at start")
    session.screenshot(os.path.join(run.out_dir, "arrange-twelve-at-start.png"))
    Say(f"ok: twelve months without stored places arranged inside {session.work_area()}, "
        f"cells {rects[1][2]} x {rects[1][3]}, stored at once: arrange-twelve-at-start.png")

    month5 = found[5][0]
    DragBy(session, rects[5], -150, -80)
    WaitFor("month 5 to move", lambda: session.geometry(month5)[:4] != rects[5], 20)
    r1 = rects[1]
    Menu(session, proc.pid, r1[0] + r1[2] // 2, r1[1] + 6, ("a", "Return"))
    try:
        WaitFor("month 5 back in its cell", lambda: session.geometry(month5)[:4] == rects[5], 20)
    except Failure:
        raise Failure(f"カレンダーを整列 left month 5 at {session.geometry(month5)[:4]}, its cell is {rects[5]}") from None
    time.sleep(1.0)
    CheckArranged(session, run, found, "after カレンダーを整列")
    session.screenshot(os.path.join(run.out_dir, "arrange-twelve-after-command.png"))
    Say("ok: a month dragged away goes back to its cell with カレンダーを整列: arrange-twelve-after-command.png")

    JapaneseQuestion(session, run, proc, rects[12])
    Terminate(session, proc, name)


def main():
    return RunE2E(__doc__, RunChecks, "arrange", "all arrangement and translation checks passed")


if __name__ == "__main__":
    sys.exit(main())
