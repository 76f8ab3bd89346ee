"""What the crash tests share: the program's surroundings on a private X
desktop, the save stream program, and the checks that a data folder is whole."""

import os
import re
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
_E2E = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e")
sys.path.insert(0, _E2E)
from xsession import Failure, WaitFor  # noqa: E402,F401
from veltra_e2e import (START_TIMEOUT, STORED_LOOKS, BackAlpha, Check, FindHeader, GridRect,  # noqa: E402,F401
                        LogTail, MonthWindows, ReadIni, RunInXSession, Say, VeltraRun)

KINDS = 4
DAYS, YEARLY_DAYS, FONTS = 40, 8, 13


def RunInSession(args, run_checks, failure_note=""):
    """Makes the crash tests' program paths absolute (the program starts in its
    home folder) and runs run_checks(session, args) in a private X session;
    0 only when every check passed. The logs of every process go to --out/logs."""
    args.out = os.path.abspath(args.out)
    args.program, args.save_stream = os.path.abspath(args.program), os.path.abspath(args.save_stream)
    args.write_fault = args.write_fault and os.path.abspath(args.write_fault)
    return RunInXSession(args, run_checks, "veltra", failure_note=failure_note)


def TargetOf(n):
    """The file and record save n of the save stream writes to."""
    kind, target = n % KINDS, n // KINDS
    if kind == 0:
        return ("ini",)
    if kind == 1:
        return ("font", target % FONTS)
    if kind == 2:
        return ("day", target % DAYS)
    return ("yearly", target % YEARLY_DAYS)


def TempFiles(data):
    """Replacement files a write left behind."""
    found = []
    for folder, _, files in os.walk(data):
        found += [os.path.join(folder, f) for f in files if ".tmp-" in f]
    return sorted(found)


def CheckIniText(path):
    """Config.ini must be a whole settings file: decodable, every line a
    section, a key or blank, and ending with a line break (a cut file ends
    inside a line)."""
    if not os.path.exists(path):
        return
    with open(path, "rb") as f:
        raw = f.read()
    Check(raw.endswith(b"\r\n"), f"{path} does not end with a line break: ...{raw[-80:]!r}")
    try:
        text = raw[3:].decode("utf-8") if raw.startswith(b"\xef\xbb\xbf") else raw.decode("cp932")
    except UnicodeDecodeError as err:
        raise Failure(f"{path} cannot be decoded: {err}") from None
    for line in text.split("\r\n")[:-1]:
        Check(line == "" or re.fullmatch(r"\[[^\]]+\]", line) or re.fullmatch(r"[^=\[]+=.*", line),
              f"{path} holds a broken line {line!r}")


class SaveModel:
    """What the save stream's targets must hold: the last completed save of
    each, or what a save cut by a kill since then may have left (its
    files are replaced one by one, so it may have landed in part). Save
    numbers never repeat across runs, so each value names its save."""

    def __init__(self, save_stream):
        self.save_stream = save_stream
        self.done = {}  # target -> number of its last completed save
        self.cut = {}  # target -> numbers of the saves cut since then
        self.next = 0
        self.completed = 0

    def Run(self, data, delay, env=None):
        """Starts the stream at the next number, SIGKILLs it `delay` seconds
        after it is ready, and returns the save in flight (or None)."""
        proc = subprocess.Popen([self.save_stream, "run", data, str(self.next)], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env, bufsize=0)
        # Unbuffered, so that reading this line takes nothing after it.
        ready = proc.stdout.readline()
        if ready != b"ready\n":
            proc.kill()
            out, err = proc.communicate()
            raise Failure(f"save_stream did not start: {ready + out!r} {err.decode(errors='replace')}")
        time.sleep(delay)
        proc.send_signal(signal.SIGKILL)
        out, err = proc.communicate()
        return self.Account(out, proc.returncode, err)

    def Account(self, out, rc, err=b""):
        inflight = None
        for line in out.decode().splitlines():
            word, _, rest = line.partition(" ")
            if word == "ready":
                continue
            if word == "begin":
                inflight = int(rest)
                self.next = inflight + 1
            elif word == "done":
                n = int(rest)
                Check(n == inflight, f"save_stream reported done {n} while {inflight} was under way")
                self.done[TargetOf(n)] = n
                self.cut.pop(TargetOf(n), None)
                self.completed += 1
                inflight = None
            elif word == "failed":
                self.Cut(inflight)
                return inflight, rest
            else:
                raise Failure(f"save_stream said {line!r}")
        Check(rc == -signal.SIGKILL, f"save_stream ended with {rc} before the kill: {err.decode(errors='replace')}")
        self.Cut(inflight)
        return inflight, None

    def Cut(self, n):
        if n is not None:
            self.cut.setdefault(TargetOf(n), set()).add(n)

    def Dump(self, data):
        res = subprocess.run([self.save_stream, "dump", data], capture_output=True, timeout=60)
        Check(res.returncode == 0, f"the data folder could not be read back ({res.returncode}): "
              f"{res.stdout.decode(errors='replace')} {res.stderr.decode(errors='replace')}")
        return res.stdout.decode().splitlines()

    def Verify(self, data):
        """Every target holds its last completed save, or a later cut one."""
        CheckIniText(os.path.join(data, "Config.ini"))
        for line in self.Dump(data):
            parts = line.split()
            target = ("ini",) if parts[0] == "ini" else (parts[0], int(parts[1]))
            last = self.done.get(target)
            allowed = ({last} if last is not None else set()) | self.cut.get(target, set())
            what = f"{' '.join(map(str, target))} (last completed save {last}, cut {sorted(self.cut.get(target, []))})"
            if target == ("ini",):
                value = int(parts[2])
                Check(value in allowed or (value == -1 and last is None), f"{what}: Config.ini holds save {value}")
                continue
            state = parts[2]
            if state == "none":
                Check(last is None, f"{what}: gone")
                continue
            Check(state != "bad", f"{what}: the font record is damaged")
            fields = dict(zip(parts[2::2], (int(v) for v in parts[3::2])))
            if target[0] == "font":
                Check(fields["colour"] in allowed and fields["style"] == fields["colour"] % 16,
                      f"{what}: holds {fields}")
                continue
            # A new entry's date goes in before its text and look, so a save
            # cut there leaves the entry without text and with no mark.
            first = last is None
            Check(fields["text"] in allowed or (first and fields["text"] == -1),
                  f"{what}: the text file holds {'no whole save' if fields['text'] == -1 else fields['text']}")
            Check((fields["colour"] in allowed and fields["mark"] == fields["colour"] % 6)
                  or (first and fields["colour"] == -1 and fields["mark"] == 0),
                  f"{what}: mark and colour are {fields['mark']}, {fields['colour']}")
