#!/usr/bin/env python3
"""The real Veltra's single instance and its ends that are not the end
command: a second start from another environment on the same data folder,
a hang-up, and an X server that goes away.

A second start whose runtime, temporary and cache folders differ from the
first one's (su, sudo -u, a terminal without the session's variables) still
finds the first one through the data folder and is refused with the usual
message. A SIGHUP right after a move ends the program like SIGTERM, with the
new position stored; an X server killed a few seconds after a move leaves
the new position in "Config.ini" too. A SIGTERM, a logout's end of the
session (a stand-in session manager asks the program to save itself for a
shutdown, then to die) and a session manager that goes away unannounced,
each while the schedule editor holds typed text, end the program at once
with 0, keep the text as a draft and store the layout.

    e2e_lifetime.py --program build/bin/Veltra --out build/tests/e2e
"""

import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, WaitFor, XSession  # noqa: E402
from veltra_e2e import (FIRST_START_LOOKS, RunE2E, START_TIMEOUT, SECOND_START_MESSAGE, Check, Drag,  # noqa: E402
                        GridRect, LogTail, LookAt, ReadIni, Say, StartAndFindWindows, Terminate, TokyoToday,
                        VeltraRun)

# Below any real header: the drag grabs the header a few pixels from its top.
HEADER_GUESS = 18
# The program stores the layout two seconds after the last change, at the
# next tick; the sanitized build is slower.
LAYOUT_SETTLE = 6


def StoredRect(run):
    path = os.path.join(run.data, "Config.ini")
    Check(os.path.isfile(path), "no Config.ini")
    form = ReadIni(path).get("calform1", {})
    return tuple(int(form.get(k, -1)) for k in ("left", "top", "width", "height"))


def OtherEnvironment(run, name):
    """Runtime, temporary and cache folders of another environment."""
    root = os.path.join(run.root, name)
    folders = {key: os.path.join(root, key.lower()) for key in ("XDG_RUNTIME_DIR", "TMPDIR", "XDG_CACHE_HOME")}
    for path in folders.values():
        os.makedirs(path, mode=0o700)
    return folders


def SecondStartFromAnotherEnvironment(session, args):
    run = VeltraRun(session, args.program, args.out)
    first, windows, _, _ = StartAndFindWindows(session, run, "veltra-lifetime-first")
    other = OtherEnvironment(run, "other")
    second = run.start("veltra-lifetime-second", dict(other, VELTRA_NO_MODAL="1"))
    try:
        rc = second.wait(60)
    except subprocess.TimeoutExpired:
        second.kill()
        second.wait(10)
        raise Failure("a second start on the same data folder from another environment kept running; its output:\n"
                      + LogTail(session, "veltra-lifetime-second")) from None
    log = LogTail(session, "veltra-lifetime-second")
    Check(rc == 0 and SECOND_START_MESSAGE in log,
          f"a second start from another environment ended with {rc}; its output:\n{log}")
    Check(first.poll() is None, "the first instance ended when a second one was started")
    months, _ = windows.list()
    Check(len(months) == 1 and len(months[1]) == 1, f"after a second start:\n{windows.describe()}")
    Say("ok: a second start with other runtime, temporary and cache folders was refused; the first one runs on")
    Terminate(session, first, "veltra-lifetime-first")


def HangUpAfterAMove(session, args):
    run = VeltraRun(session, args.program, args.out)
    proc, _, month, back = StartAndFindWindows(session, run, "veltra-hangup")
    rect = Drag(session, month, back, HEADER_GUESS)
    proc.send_signal(signal.SIGHUP)
    try:
        rc = proc.wait(START_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("still running after SIGHUP") from None
    Check(rc == 0, f"ended with {rc} after SIGHUP, expected 0; its output:\n" + LogTail(session, "veltra-hangup"))
    Check(StoredRect(run) == tuple(rect[:4]), f"after SIGHUP Config.ini holds {StoredRect(run)}, moved to {rect}")
    Say(f"ok: SIGHUP right after a move ended the program with 0 and stored {rect[0]},{rect[1]}")


class SessionManager:
    """tests/support/session_end, with the address the program finds it by."""

    def __init__(self, session, run):
        self.program = os.environ.get("VELTRA_SESSION_END")
        self.session = session
        self.ready = os.path.join(run.root, "session_manager")
        self.proc = None

    def start(self):
        self.proc = self.session.spawn("session-manager", [self.program, self.ready])
        WaitFor("the session manager to listen", lambda: os.path.isfile(self.ready), 20)
        with open(self.ready) as f:
            return {"SESSION_MANAGER": f.read().strip()}

    def joined(self):
        WaitFor("the program to join the session",
                lambda: "a client registered" in LogTail(self.session, "session-manager"), 20)

    def end_session(self):
        self.joined()
        self.proc.send_signal(signal.SIGUSR1)

    def go_away(self):
        self.joined()
        self.proc.kill()


ENDS = {  # how the end comes: (said as, log name)
    "term": ("SIGTERM", "veltra-draft"),
    "logout": ("a logout", "veltra-draft-logout"),
    "manager-gone": ("the session manager going away", "veltra-draft-manager-gone"),
}


def EndWithUnsavedEditorText(session, args, end):
    """Today's editor with typed text, then the end: no question holds it,
    the text waits as the day's draft and the layout is stored."""
    how, name = ENDS[end]
    run = VeltraRun(session, args.program, args.out)
    manager = SessionManager(session, run) if end != "term" else None
    today = TokyoToday()
    proc, _, month, _ = StartAndFindWindows(session, run, name, manager.start() if manager else None)
    rect = session.geometry(month)[:4]
    header_h = LookAt(session, rect, today, FIRST_START_LOOKS, os.path.join(args.out, f"{name}.png"))
    gx, gy, gw, gh = GridRect(rect, header_h)
    first = today.replace(day=1)
    index = today.day - 1 + (first.weekday() + 1) % 7
    column, row = index % 7, index // 7 + 1
    session.x("xdotool", "mousemove", str(gx + column * gw // 7 + gw // 14), str(gy + row * gh // 7 + gh // 14),
              "click", "1")
    title = f"{today:%Y/%m/%d}の予定"
    WaitFor("the schedule editor of today", lambda: session.x("xdotool", "search", "--onlyvisible", "--name", title,
                                                             check=False).split(), 60)
    time.sleep(0.5)
    session.x("xdotool", "type", "--delay", "50", "draft kept")
    time.sleep(1.0)
    config = os.path.join(run.data, "Config.ini")
    stored_before = os.stat(config).st_mtime_ns if os.path.exists(config) else None
    if end == "logout":
        manager.end_session()
    elif end == "manager-gone":
        manager.go_away()
    else:
        proc.send_signal(signal.SIGTERM)
    try:
        rc = proc.wait(20)
    except subprocess.TimeoutExpired:
        session.screenshot(os.path.join(args.out, f"{name}-held.png"))
        proc.kill()
        proc.wait(10)
        raise Failure(f"{how} with unsaved editor text did not end the program within 20 s") from None
    Check(rc == 0, f"ended with {rc} after {how}; its output:\n" + LogTail(session, name))
    draft = os.path.join(run.data, f"Draft_{today:%Y_%m_%d}.txt")
    Check(os.path.isfile(draft), f"no draft {draft} after {how} with unsaved editor text")
    with open(draft, "rb") as f:
        kept = f.read().decode("utf-8")
    Check(kept == "draft kept", f"the draft holds {kept!r}, typed was 'draft kept'")
    Check(not os.path.exists(os.path.join(run.data, "Schedule", f"{today:%Y_%m_%d}.txt")),
          "the unsaved text was saved as the day's schedule")
    Check(os.path.exists(config) and os.stat(config).st_mtime_ns != stored_before,
          f"Config.ini was not written at the end by {how}")
    Check(StoredRect(run) == tuple(rect), f"after {how} Config.ini holds {StoredRect(run)}, the month is at {rect}")
    Say(f"ok: {how} with unsaved editor text ended the program at once, kept the text as today's draft "
        "and stored the layout")


def XServerGoneAfterAMove(args):
    """On an X server of its own, killed a few seconds after the move."""
    own = XSession(log_dir=os.path.join(args.out, "logs-lifetime-own-x"))
    os.makedirs(own.log_dir, exist_ok=True)
    try:
        own.start()
        run = VeltraRun(own, args.program, args.out)
        proc, _, month, back = StartAndFindWindows(own, run, "veltra-x-gone")
        rect = Drag(own, month, back, HEADER_GUESS)
        time.sleep(LAYOUT_SETTLE)
        server = next(p for name, p in own.procs if name == "Xvfb")
        server.kill()
        server.wait(10)
        try:
            rc = proc.wait(START_TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("still running after its X server was killed") from None
        Check(StoredRect(run) == tuple(rect[:4]),
              f"after the X server went, Config.ini holds {StoredRect(run)}, moved to {rect}; the program's output:\n"
              + LogTail(own, "veltra-x-gone"))
        Say(f"ok: the X server killed {LAYOUT_SETTLE} s after a move; the program ended ({rc}) with "
            f"{rect[0]},{rect[1]} stored")
    finally:
        own.close()


def main():
    def checks(session, args):
        SecondStartFromAnotherEnvironment(session, args)
        HangUpAfterAMove(session, args)
        EndWithUnsavedEditorText(session, args, "term")
        not_checked = ""
        if os.environ.get("VELTRA_SESSION_END"):
            EndWithUnsavedEditorText(session, args, "logout")
            EndWithUnsavedEditorText(session, args, "manager-gone")
        else:
            not_checked = "the session manager's checks (no session_end; libSM and libICE, scripts/install-deps.sh)"
        XServerGoneAfterAMove(args)
        return not_checked

    return RunE2E(__doc__, checks, "lifetime", "all lifetime checks passed")


if __name__ == "__main__":
    sys.exit(main())
