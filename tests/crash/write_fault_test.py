#!/usr/bin/env python3
"""Saves on a full disk and in a read-only data folder: the program and the
schedule store must say that the save failed, leave every file as it was
(no half-written file, no replacement file left over) and go on working, so
that the next save after the fault is gone lands.

The faults come from a preloaded library (write_fault.c) switched on and off
by a file while the program runs: a write that stops half way with ENOSPC,
and creating or renaming files failing with EROFS.

    write_fault_test.py --program Veltra --save-stream save_stream --write-fault libveltra_write_fault.so --out DIR
"""

import argparse
import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crash_common import (START_TIMEOUT, Check, Failure, LogTail, RunInSession, SaveModel, Say, TempFiles,  # noqa: E402
                          VeltraRun, WaitFor)
from kill_test import Program  # noqa: E402

FAULTS = (("enospc", "No space left on device"), ("erofs", "Read-only file system"))


def Snapshot(data):
    files = {}
    for folder, _, names in os.walk(data):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, data)] = f.read()
    return files


def CheckUnchanged(before, data, what):
    after = Snapshot(data)
    changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
    Check(not changed, f"{what} changed files on disk: {changed}")


def RunChecks(session, args):
    run = VeltraRun(session, args.program, args.out)
    model = SaveModel(args.save_stream)
    # Something of every kind on disk first: schedules, font records, keys.
    while len(model.done) < 20:
        model.Run(run.data, 0.3, run.env())
    model.Verify(run.data)
    # The kills above may have left replacement files; whatever is found
    # from here on comes from the faults.
    for path in TempFiles(run.data):
        os.remove(path)

    switch = os.path.join(run.root, "write-fault")
    preload = {
        "LD_PRELOAD": args.write_fault,
        "VELTRA_WRITE_FAULT": switch,
        # The sanitized build wants its runtime first among the libraries.
        "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0",
    }
    run_env = run.env
    run.env = lambda extra=None: run_env({**preload, **(extra or {})})
    program = Program(session, run, None)
    program.Start()
    program.Toggle()

    def Reports(text):
        return LogTail(session, program.name, 400).count(text)

    for fault, text in FAULTS:
        before = Snapshot(run.data)
        seen = Reports(text)
        with open(switch, "w") as f:
            f.write(fault)
        program.DoubleClick()
        try:
            WaitFor(f"the failed save to be reported ({text})", lambda: Reports(text) > seen, 30)
        except Failure:
            raise Failure(f"{fault}: no failure reported:\n" + LogTail(session, program.name)) from None
        Check(program.proc.poll() is None, f"{fault}: the program ended after a failed save")
        CheckUnchanged(before, run.data, f"a see-through toggle with {fault}")

        res = subprocess.run([args.save_stream, "run", run.data, str(model.next)], capture_output=True,
                             env=run.env(), timeout=120)
        _, failed = model.Account(res.stdout, res.returncode)
        Check(failed is not None and text in failed and res.returncode == 1,
              f"{fault}: the schedule store's save was not reported as failed: {res.stdout!r}")
        CheckUnchanged(before, run.data, f"a store save with {fault}")
        model.Verify(run.data)
        Say(f"ok: {fault}: the program and the store reported \"{text}\", every file stayed as it was")

        os.remove(switch)
        # The in-memory state flipped with the failed save; two toggles store
        # a value that differs from what was on disk.
        program.transparent = not program.transparent
        program.Toggle()
        program.Toggle()
        Check(not TempFiles(run.data), f"replacement files left: {TempFiles(run.data)}")
        Say(f"ok: {fault}: the program kept running and its next saves landed")

    # The layout written at the end meets a full disk: reported, the file
    # as it was, and the program still ends normally.
    before = Snapshot(run.data)
    seen = Reports(FAULTS[0][1])
    with open(switch, "w") as f:
        f.write("enospc")
    program.proc.send_signal(signal.SIGTERM)
    rc = program.proc.wait(START_TIMEOUT)
    Check(rc == 0, f"the program ended with {rc} after SIGTERM on a full disk")
    Check(Reports(FAULTS[0][1]) > seen,
          "the failed layout save at the end was not reported:\n" + LogTail(session, program.name))
    CheckUnchanged(before, run.data, "the layout save on a full disk")
    os.remove(switch)
    Say("ok: the layout save at the end on a full disk was reported; every file stayed as it was")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True)
    parser.add_argument("--save-stream", required=True)
    parser.add_argument("--write-fault", required=True, help="the preloaded fault library")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    return RunInSession(args, RunChecks)


if __name__ == "__main__":
    sys.exit(main())
