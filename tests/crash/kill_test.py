#!/usr/bin/env python3
"""Kills the calendar's saves at random moments and checks that nothing that
was saved is lost and nothing on disk is left half written.

Two kinds of runs take turns on one data folder, never at the same time:
  - the save stream (save_stream), which writes settings keys, the font
    records and dated and yearly schedules through the program's own code,
    SIGKILLed at a random moment after it starts;
  - the real program on a private X desktop: see-through toggles by double
    click (each written to "Config.ini" at once), then a SIGKILL during a
    toggle, a SIGKILL during the layout write that SIGTERM starts, or a
    plain SIGTERM.
After every kill, "Config.ini", the font records and every schedule text
must read back whole, holding each save that completed before the kill. A
kill can leave a replacement file behind; the program's next start must
clear it.

    kill_test.py --program Veltra --save-stream save_stream --kills 200 --out DIR
    kill_test.py ... --kills 1000        the long run
"""

import argparse
import os
import random
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crash_common import (START_TIMEOUT, STORED_LOOKS, Check, CheckIniText, Failure, FindHeader,  # noqa: E402
                          GridRect, LogTail, MonthWindows, ReadIni, RunInSession, SaveModel, Say, TempFiles,
                          VeltraRun, WaitFor)


class Program:
    """The real program in the run's home folder, one start at a time."""

    def __init__(self, session, run, rng):
        self.session = session
        self.run = run
        self.rng = rng
        self.starts = 0
        self.header_h = None
        self.transparent = False  # as last found stored
        self.proc = None

    def Start(self):
        self.starts += 1
        name = f"veltra-{self.starts}"
        self.name = name
        self.proc = self.run.start(name, {"VELTRA_NO_MODAL": "1"})
        windows = MonthWindows(self.session, self.proc.pid)

        def up():
            if self.proc.poll() is not None:
                raise Failure(f"{name} ended during start-up with {self.proc.returncode}:\n"
                              + LogTail(self.session, name))
            months, backs = windows.list()
            return (months[1][0], backs[1][0]) if 1 in months and 1 in backs else None

        self.month, self.back = WaitFor(f"{name}'s month window", up, START_TIMEOUT)
        rect = WaitFor("the month window's place", lambda: self.session.geometry(self.month), 10)
        self.rect = rect[:4]
        if self.header_h is None:
            time.sleep(1.0)  # the first paint
            img = self.session.screenshot(os.path.join(self.run.out_dir, "kill-test.png"))
            self.header_h = FindHeader(img, self.rect, STORED_LOOKS(0))
            Check(self.header_h > 0, "the month window's header was not found on the screen")

    def StoredTransparent(self):
        ini = ReadIni(os.path.join(self.run.data, "Config.ini"))
        return ini.get("calendar", {}).get("transparent1", "0") == "1"

    def DoubleClick(self):
        gx, gy, gw, gh = GridRect(self.rect, self.header_h)
        self.session.x("xdotool", "mousemove", str(gx + gw * 3 // 14), str(gy + gh // 14))
        time.sleep(0.6)  # apart from the last click, so that it is not a triple click
        self.session.x("xdotool", "click", "--repeat", "2", "--delay", "80", "1")

    def Toggle(self):
        want = not self.transparent
        self.DoubleClick()
        try:
            WaitFor("the toggle to be stored", lambda: self.StoredTransparent() == want, 30)
        except Failure:
            raise Failure(f"a double click did not store Transparent1={int(want)}:\n"
                          + LogTail(self.session, self.name)) from None
        self.transparent = want

    def Cycle(self):
        """One start, a few completed saves, and an end chosen at random.
        Returns whether the end was a SIGKILL."""
        self.Start()
        for _ in range(self.rng.randrange(3)):
            self.Toggle()
        end = self.rng.choice(("toggle", "toggle", "layout", "layout", "term"))
        before = self.transparent
        if end == "toggle":
            self.DoubleClick()
            time.sleep(self.rng.uniform(0, 0.25))
            self.proc.send_signal(signal.SIGKILL)
        elif end == "layout":
            self.proc.send_signal(signal.SIGTERM)
            time.sleep(self.rng.uniform(0, 0.3))
            self.proc.send_signal(signal.SIGKILL)
        else:
            self.proc.send_signal(signal.SIGTERM)
        rc = self.proc.wait(START_TIMEOUT)
        path = os.path.join(self.run.data, "Config.ini")
        CheckIniText(path)
        stored = self.StoredTransparent()
        if end == "toggle":
            self.transparent = stored
        else:
            Check(stored == before, f"Transparent1 is {int(stored)} after the {end} end; {int(before)} was stored")
        if end == "term":
            Check(rc == 0, f"{self.name} ended with {rc} after SIGTERM:\n" + LogTail(self.session, self.name))
            form = ReadIni(path).get("calform1", {})
            stored_rect = tuple(int(form.get(k, -1)) for k in ("left", "top", "width", "height"))
            Check(stored_rect == self.rect, f"the layout stored at the end is {stored_rect}, "
                  f"the window was at {self.rect}")
        return end != "term"


def RunChecks(session, args):
    rng = random.Random(args.seed)
    run = VeltraRun(session, args.program, args.out)
    model = SaveModel(args.save_stream)
    program = Program(session, run, rng)
    stream_env = run.env()
    kills = stream_kills = program_kills = left_temps = stale_survived = 0
    began = time.monotonic()
    temps = []
    # The folder as the program makes it; the stream's first run fills it.
    model.Run(run.data, 0.2, stream_env)
    model.Verify(run.data)
    while kills < args.kills:
        if kills % args.program_every == args.program_every - 1:
            stale = TempFiles(run.data)
            if program.Cycle():
                kills += 1
                program_kills += 1
            # The start just made was the program's chance to clear them.
            survived = [f for f in stale if os.path.exists(f)]
            Check(not survived or args.stale_temps == "report",
                  f"replacement files left by earlier kills survived the program's start: {survived}")
            stale_survived += len(survived)
        else:
            model.Run(run.data, rng.uniform(0, args.max_delay), stream_env)
            kills += 1
            stream_kills += 1
        if set(TempFiles(run.data)) - set(temps):
            left_temps += 1
        temps = TempFiles(run.data)
        model.Verify(run.data)
        if kills % 100 == 0:
            Say(f"{kills} kills, {model.completed} saves completed, {time.monotonic() - began:.0f} s")
    # A last start clears what the last kills left, and a last SIGTERM stores
    # the layout.
    stale = TempFiles(run.data)
    program.Start()
    program.proc.send_signal(signal.SIGTERM)
    Check(program.proc.wait(START_TIMEOUT) == 0, "the last SIGTERM did not end the program cleanly")
    Check(not TempFiles(run.data) or args.stale_temps == "report",
          f"replacement files left after the last start and end: {TempFiles(run.data)} (before that start: {stale})")
    model.Verify(run.data)
    Say(f"ok: {kills} kills ({stream_kills} of the save stream, {program_kills} of the program in "
        f"{program.starts - 1} starts), {model.completed} saves completed and all of them found whole; "
        f"{left_temps} kills left a replacement file behind; {stale_survived} such files were found after a start; "
        f"{time.monotonic() - began:.0f} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the Veltra executable")
    parser.add_argument("--save-stream", required=True, help="the save_stream executable")
    parser.add_argument("--write-fault", help="unused here; accepted so both crash tests take the same options")
    parser.add_argument("--out", required=True, help="folder for the screenshot and logs")
    parser.add_argument("--kills", type=int, default=200, help="SIGKILLs in the run (1000 for the long run)")
    parser.add_argument("--program-every", type=int, default=10, help="every n-th kill is of the program")
    parser.add_argument("--max-delay", type=float, default=0.15, help="latest kill after the stream is ready, s")
    parser.add_argument("--stale-temps", choices=("fail", "report"), default="fail",
                        help="whether replacement files that survive a start fail the run")
    parser.add_argument("--seed", type=int, default=None, help="for repeating a run; printed otherwise")
    args = parser.parse_args()
    if args.seed is None:
        args.seed = random.randrange(1 << 30)
    Say(f"seed {args.seed}")
    return RunInSession(args, RunChecks, f" (seed {args.seed})")


if __name__ == "__main__":
    sys.exit(main())
