#!/usr/bin/env python3
"""Two programs saving schedules into one data folder at the same time lose
nothing: a store loaded once (as the calendar's is) saves dated entries on
every other day while veltra-cal imports calendars of entries on the days
between, round after round. Both keep meeting in the same month records;
at the end every entry of both is there, once, with its text.

    two_writers_test.py --save-stream save_stream --veltra-cal veltra-cal --out DIR [--rounds N]
"""

import argparse
import datetime
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crash_common import CheckIniText, Check, Failure, Say  # noqa: E402

FIRST = datetime.date(2026, 1, 1)
PER_ROUND = 20


def ImportDay(r, j):
    return FIRST + datetime.timedelta(days=2 * (r * PER_ROUND + j) + 1)


def RoundCalendar(r):
    """Entries as the program exports them, so that they stay day texts."""
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//two writers test//EN"]
    for j in range(PER_ROUND):
        day = ImportDay(r, j)
        lines += ["BEGIN:VEVENT", f"UID:import-{r}-{j}@test", "DTSTAMP:20260101T000000Z",
                  f"DTSTART;VALUE=DATE:{day:%Y%m%d}", f"SUMMARY:import {r} {j}", f"DESCRIPTION:import {r} {j}",
                  "X-VELTRA-KIND:day", "X-VELTRA-LINES:1", "END:VEVENT"]
    lines.append("END:VCALENDAR")
    return "\r\n".join(lines) + "\r\n"


def Main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--save-stream", required=True)
    parser.add_argument("--veltra-cal", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--rounds", type=int, default=30)
    args = parser.parse_args()

    shutil.rmtree(args.out, ignore_errors=True)
    home = os.path.join(args.out, "home")
    os.makedirs(os.path.join(home, "Documents"))
    data = os.path.join(home, "Documents", "Quenlo", "VeltraData")
    env = dict(os.environ, HOME=home, TZ="Asia/Tokyo")
    env.pop("XDG_CONFIG_HOME", None)

    # Twice the imports' entries, so that the stream is still saving while
    # veltra-cal runs its rounds.
    count = 2 * args.rounds * PER_ROUND
    stream = subprocess.Popen([args.save_stream, "days", data, str(count)], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=env)
    ready = stream.stdout.readline()
    if ready != b"ready\n":
        stream.kill()
        raise Failure(f"save_stream did not start: {ready!r} {stream.communicate()[1].decode(errors='replace')}")
    stream_busy = 0
    for r in range(args.rounds):
        path = os.path.join(args.out, f"round-{r}.ics")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(RoundCalendar(r))
        res = subprocess.run([args.veltra_cal, "--import-ics", path], capture_output=True, env=env, timeout=120)
        Check(res.returncode == 0, f"round {r}: veltra-cal failed ({res.returncode}): "
              f"{res.stdout.decode(errors='replace')} {res.stderr.decode(errors='replace')}")
        stream_busy += stream.poll() is None
    out, err = stream.communicate(timeout=600)
    Check(stream.returncode == 0 and out == b"done\n",
          f"save_stream ended with {stream.returncode}: {out!r} {err.decode(errors='replace')}")
    # Without overlap the test would show nothing.
    Check(stream_busy >= min(3, args.rounds), f"the writers overlapped in only {stream_busy} of {args.rounds} rounds")

    CheckIniText(os.path.join(data, "Config.ini"))
    listed = subprocess.run([args.save_stream, "list", data], capture_output=True, env=env, timeout=120)
    Check(listed.returncode == 0, f"the data folder could not be read back: {listed.stderr.decode(errors='replace')}")
    days = {}
    for line in listed.stdout.decode().splitlines():
        day, _, text = line.partition(" ")
        Check(day not in days, f"{day} is stored twice: {days.get(day)!r} and {text!r}")
        days[day] = text
    want = {}
    for n in range(count):
        want[str(FIRST + datetime.timedelta(days=2 * ((n * 7919) % count)))] = f"stream {n}"
    for r in range(args.rounds):
        for j in range(PER_ROUND):
            want[str(ImportDay(r, j))] = f"import {r} {j}"
    lost = sorted(d for d in want if days.get(d) != want[d])
    Check(not lost, f"{len(lost)} of {len(want)} entries lost or changed, first {lost[:5]}: "
          f"{[days.get(d) for d in lost[:5]]}")
    Say(f"{len(want)} entries of two writers, all kept ({stream_busy} rounds overlapped)")


if __name__ == "__main__":
    try:
        Main()
    except Failure as e:
        print(f"FAIL: {e}", file=sys.stderr)
        sys.exit(1)
