#!/usr/bin/env python3
"""The real Veltra against a hostile start: signals at every moment of
start-up, and FIFOs where its data files should be.

Temporary files that killed writes left behind are swept at the next start.
A SIGTERM at any moment must end the program (exit code 0 once the handler is
installed, the default death before that) and never leave it running deaf to
every later SIGTERM and to its own end command. A FIFO in place of
"Config.ini", "Font.dat", "Font_1.dat" or a schedule text must neither hold
start-up nor be replaced by a file. A data folder made below the home folder,
on a desktop without a Documents folder, stays in use once one appears; a
"Config.ini" in UTF-8 is written back in code page 932, and one that is no
file the program can use is told.
An almanac library without one of the
exports the program calls stops the program (and veltra-cal) before anything
is written, naming the missing export.

    e2e_hardening.py --program build/bin/Veltra --out build/tests/e2e
"""

import os
import signal
import stat
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Failure, WaitFor  # noqa: E402
from veltra_e2e import (RunE2E, START_TIMEOUT, Check, LogTail, MonthWindows, Say, Terminate,  # noqa: E402
                        TokyoToday, VeltraRun)

# From the program's first instruction to its event loop takes a few tenths
# of a second here and more with the sanitizers; these cover the whole way,
# and one well after it.
SIGNAL_DELAYS = [0.0, 0.02, 0.05] + [round(0.1 * i, 1) for i in range(1, 16)] + [3.0]


def StartUntilShown(session, run, name):
    """Starts the program and waits for its first month window; an unreadable
    "Config.ini" may bring the default two."""
    proc = run.start(name, {"VELTRA_NO_MODAL": "1"})
    windows = MonthWindows(session, proc.pid)

    def shown():
        if proc.poll() is not None:
            raise Failure(f"{name}: ended during start-up with {proc.returncode}; its output:\n"
                          + LogTail(session, name))
        months, backs = windows.list()
        return 1 in months and 1 in backs

    try:
        WaitFor("month window 1 and back window 1", shown, START_TIMEOUT)
    except Failure as err:
        proc.kill()
        proc.wait(10)
        raise Failure(f"{name}: {err} (start-up held up?); its output:\n" + LogTail(session, name)) from None
    time.sleep(1.0)  # the first paint, for the screenshot
    return proc


def WaitForEnd(session, proc, name, what):
    try:
        return proc.wait(START_TIMEOUT)
    except subprocess.TimeoutExpired:
        # Left running, it would hold the single-instance lock for the next case.
        proc.kill()
        proc.wait(10)
        raise Failure(f"{name}: still running {START_TIMEOUT} s after {what}; its output:\n"
                      + LogTail(session, name)) from None


def SignalDuringStart(session, args):
    """SIGTERM after each delay; the program must end every time."""
    run = VeltraRun(session, args.program, args.out)
    ended_by_handler = 0
    for i, delay in enumerate(SIGNAL_DELAYS):
        name = f"veltra-signal-{i:02d}"
        proc = run.start(name, {"VELTRA_NO_MODAL": "1"})
        time.sleep(delay)
        proc.send_signal(signal.SIGTERM)
        rc = WaitForEnd(session, proc, name, f"a SIGTERM {delay} s after the launch")
        # Before the handler exists the default action ends it; after, the
        # program's own end.
        Check(rc in (0, -signal.SIGTERM),
              f"{name}: ended with {rc} after a SIGTERM at {delay} s; its output:\n" + LogTail(session, name))
        ended_by_handler += rc == 0
    Check(ended_by_handler > 0, "no SIGTERM reached the program's own handler; the delays are too short")
    Say(f"ok: a SIGTERM at each of {len(SIGNAL_DELAYS)} moments from 0 to {SIGNAL_DELAYS[-1]} s ended the "
        f"program ({ended_by_handler} through its own end)")

    # Well after start-up: the layout is stored, then the next start finds it.
    proc = StartUntilShown(session, run, "veltra-signal-late")
    Terminate(session, proc, "veltra-signal-late")
    ini = os.path.join(run.data, "Config.ini")
    Check(os.path.isfile(ini), "no Config.ini after a SIGTERM to a started program")
    with open(ini, "rb") as f:
        text = f.read().decode("cp932", errors="replace")
    Check("[CalForm1]" in text, f"the layout is not in Config.ini after a SIGTERM:\n{text}")
    Say("ok: a SIGTERM after start-up stored the layout")

    # A second SIGTERM right behind the first changes nothing.
    proc = StartUntilShown(session, run, "veltra-signal-twice")
    proc.send_signal(signal.SIGTERM)
    proc.send_signal(signal.SIGTERM)
    rc = WaitForEnd(session, proc, "veltra-signal-twice", "two SIGTERMs")
    Check(rc == 0, f"ended with {rc} after two SIGTERMs")
    Say("ok: two SIGTERMs in a row end the program once")


def Fifo(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    os.mkfifo(path, 0o600)


def FifoInPlaceOfADataFile(session, args):
    today = TokyoToday()
    text_name = f"{today:%Y_%m_%d}.txt"
    cases = [
        ("Config.ini", None, "Config.ini"),
        ("Font.dat", "[Calendar]\r\nCount=1\r\n", "Font.dat"),
        ("Font_1.dat", "[Calendar]\r\nCount=1\r\n", "Font_1.dat"),
        ("schedule text", "[Calendar]\r\nCount=1\r\n[Schedule]\r\nCount=1\r\n"
                          f"[Schedule0]\r\nMonth={today:%Y/%m}/01\r\nDateCount=1\r\nDate0={today:%Y/%m/%d}\r\n",
         os.path.join("Schedule", text_name)),
    ]
    for label, ini, fifo in cases:
        run = VeltraRun(session, args.program, args.out)
        os.makedirs(run.data)
        if ini is not None:
            with open(os.path.join(run.data, "Config.ini"), "wb") as f:
                f.write(ini.encode("ascii"))
        path = os.path.join(run.data, fifo)
        Fifo(path)
        name = "veltra-fifo-" + label.replace(" ", "-").replace(".", "-").lower()
        proc = StartUntilShown(session, run, name)
        session.screenshot(os.path.join(args.out, f"{name}.png"))
        Terminate(session, proc, name)
        Check(stat.S_ISFIFO(os.lstat(path).st_mode), f"{label}: the FIFO was replaced at the end")
        Say(f"ok: a FIFO as {label} neither held start-up nor the end, and is still a FIFO")


def LeftoversOfKilledWritesAreSwept(session, args):
    """What a SIGKILL during the sound's or a picture's write leaves behind is
    gone once the program has started again."""
    run = VeltraRun(session, args.program, args.out)
    leftovers = ["Speak.wav.tmp-q1W2e3", os.path.join("WeatherIcon", "Weather0.png.tmp-Zz9Yy8"),
                 "Config.ini.tmp-Aa1Bb2"]
    for name in leftovers:
        path = os.path.join(run.data, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"\0" * 4096)
    proc = StartUntilShown(session, run, "veltra-leftovers")
    left = [name for name in leftovers if os.path.exists(os.path.join(run.data, name))]
    Terminate(session, proc, "veltra-leftovers")
    Check(not left, f"left after a start: {left}")
    Say("ok: the temporary files of killed writes are gone after the next start")


def AlmanacLibraryWithoutAnExport(session, args):
    """A copy of libhoshimi whose RokuyoDll goes by another name, found first
    through LD_LIBRARY_PATH: the program must not start on it."""
    found = subprocess.run(["ldd", args.program], capture_output=True, text=True, check=True).stdout
    library = next((line.split("=>")[1].split("(")[0].strip() for line in found.splitlines()
                    if "libhoshimi.so" in line and "=>" in line), None)
    Check(library and os.path.isfile(library), f"libhoshimi not found among the program's libraries:\n{found}")
    run = VeltraRun(session, args.program, args.out)
    folder = os.path.join(run.root, "lib")
    os.makedirs(folder)
    with open(library, "rb") as f:
        image = f.read()
    # Same length, so the file stays a valid library; only the name differs.
    Check(b"\0RokuyoDll\0" in image, "no RokuyoDll in the library's names")
    with open(os.path.join(folder, os.path.basename(library)), "wb") as f:
        f.write(image.replace(b"\0RokuyoDll\0", b"\0RokuyoDlX\0"))
    env = {"LD_LIBRARY_PATH": folder, "VELTRA_NO_MODAL": "1"}
    tool = os.path.join(os.path.dirname(args.program), "veltra-cal")
    for name, argv in (("veltra-no-rokuyo", [args.program]), ("veltra-cal-no-rokuyo", [tool])):
        if not os.path.exists(argv[0]):
            continue
        proc = session.spawn(name, argv, env=run.env(env), cwd=run.home)
        rc = WaitForEnd(session, proc, name, "a start without RokuyoDll")
        output = LogTail(session, name)
        Check(rc != 0, f"{name}: ended with 0 without RokuyoDll; its output:\n{output}")
        Check("RokuyoDll" in output, f"{name}: the missing export is not named; its output:\n{output}")
        Check(not os.path.exists(os.path.join(run.home, "Documents", "Quenlo")),
              f"{name}: wrote its data folder before stopping; its output:\n{output}")
    Say("ok: without RokuyoDll in the almanac library neither the program nor veltra-cal starts, and nothing "
        "is written")


def DataFolderStaysWhenDocumentsAppears(session, args):
    """A first desktop session without a Documents folder keeps its data below
    the home folder; the folder the user-dirs update makes later must not
    take the program, nor veltra-cal, to a new empty data folder."""
    run = VeltraRun(session, args.program, args.out)
    documents = os.path.join(run.home, "Documents")
    os.rmdir(documents)
    earlier = os.path.join(run.home, "Quenlo", "VeltraData")
    Terminate(session, StartUntilShown(session, run, "veltra-no-documents"), "veltra-no-documents")
    Check(os.path.isfile(os.path.join(earlier, "Config.ini")), f"no Config.ini in {earlier} after the first run")

    os.makedirs(documents)
    config = os.path.join(run.root, "config")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
        f.write('XDG_DOCUMENTS_DIR="$HOME/Documents"\n')
    Terminate(session, StartUntilShown(session, run, "veltra-documents-later"), "veltra-documents-later")
    tool = os.path.join(os.path.dirname(args.program), "veltra-cal")
    if os.path.exists(tool):
        ics = os.path.join(run.root, "one.ics")
        with open(ics, "w") as f:
            f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//e2e//EN\r\nBEGIN:VEVENT\r\nUID:one@e2e\r\n"
                    "DTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20260105\r\nSUMMARY:one\r\nEND:VEVENT\r\n"
                    "END:VCALENDAR\r\n")
        done = subprocess.run([tool, "--import-ics", ics], env=run.env(), cwd=run.home, capture_output=True,
                              text=True, timeout=60)
        Check(done.returncode == 0, f"veltra-cal --import-ics failed: {done.stderr}")
        events = os.path.join(earlier, "Events")
        Check(os.path.isdir(events) and os.listdir(events), f"veltra-cal did not import into {earlier}")
    Check(not os.path.exists(os.path.join(documents, "Quenlo")),
          "a new data folder was made below Documents while the old one holds the settings")
    Say("ok: once Documents appears, the program and veltra-cal keep the data folder below the home folder")


def Utf8ConfigIniComesBackInCodePage932(session, args):
    """A "Config.ini" in UTF-8 with a byte-order mark, as an earlier version
    wrote it once one value did not fit code page 932: read, and written
    back in code page 932 with that value escaped, so that the original
    program can read the file again."""
    run = VeltraRun(session, args.program, args.out)
    os.makedirs(run.data)
    ini = os.path.join(run.data, "Config.ini")
    with open(ini, "wb") as f:
        f.write("\ufeff[Calendar]\r\nCount=2\r\n[Note]\r\nText=caf\u00e9 \u6771\u4eac\r\n".encode("utf-8"))
    proc = StartUntilShown(session, run, "veltra-utf8-ini")
    WaitFor("month window 2", lambda: 2 in MonthWindows(session, proc.pid).list()[0], START_TIMEOUT)
    Terminate(session, proc, "veltra-utf8-ini")
    with open(ini, "rb") as f:
        data = f.read()
    Check(not data.startswith(b"\xef\xbb\xbf"), "Config.ini still begins with a byte-order mark")
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as err:
        raise Failure(f"Config.ini is not code page 932 after the end: {err}") from None
    Check("\r\nText==?utf-8?caf%C3%A9 \u6771\u4eac\r\n" in text and "[CalForm2]" in text,
          f"Config.ini lacks the escaped value or the layout:\n{text}")
    Check("\n" not in text.replace("\r\n", ""), f"Config.ini has line ends other than CR LF:\n{text!r}")
    Say("ok: a UTF-8 Config.ini is read and written back in code page 932, the value it cannot hold escaped")


def UnusableConfigIniIsTold(session, args):
    """A "Config.ini" that is a folder, a pipe or a link to a device cannot be
    read or written: the program says so once its start is over."""
    def folder(path):
        os.makedirs(path)

    def device(path):
        os.symlink("/dev/zero", path)

    for label, make in (("a folder", folder), ("a pipe", Fifo), ("a link to /dev/zero", device)):
        run = VeltraRun(session, args.program, args.out)
        os.makedirs(run.data)
        make(os.path.join(run.data, "Config.ini"))
        name = "veltra-unusable-ini-" + label.split()[-1].replace("/", "")
        proc = StartUntilShown(session, run, name)
        try:
            WaitFor("the message about Config.ini", lambda: "設定ファイルとして読み書きできない" in LogTail(session, name),
                    START_TIMEOUT)
        finally:
            Terminate(session, proc, name)
        Say(f"ok: a Config.ini that is {label} is told")


def main():
    def checks(session, args):
        UnusableConfigIniIsTold(session, args)
        Utf8ConfigIniComesBackInCodePage932(session, args)
        DataFolderStaysWhenDocumentsAppears(session, args)
        AlmanacLibraryWithoutAnExport(session, args)
        LeftoversOfKilledWritesAreSwept(session, args)
        FifoInPlaceOfADataFile(session, args)
        SignalDuringStart(session, args)

    return RunE2E(__doc__, checks, "hardening", "all hardening checks passed")

if __name__ == "__main__":
    sys.exit(main())
