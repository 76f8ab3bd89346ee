#!/usr/bin/env python3
"""Outside text on the real Veltra's screen is text, never markup.

A forecast server on 127.0.0.1 serves a page whose icons all answer 404 with a
reason phrase that is markup: a picture of /dev/zero and a link to a local
file. Read as markup, the error box would load the endless picture and grow
until the program is killed. Veltra starts on a private X desktop with that
page as its weather address; the error box must appear while the program
stays small and running.

    e2e_outside_text.py --program build/bin/Veltra --out build/tests/e2e
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from veltra_e2e import START_TIMEOUT, Check, LogTail, MonthWindows, RunE2E, Say, TokyoToday, VeltraRun  # noqa: E402
from xsession import Failure, WaitFor  # noqa: E402

TESTS = os.path.dirname(HERE)
PAGE = os.path.join(TESTS, "weather_speech", "pages", "full.html")
SERVER = os.path.join(TESTS, "weather_speech", "loopback_server.py")

# Far above what the calendar needs (sanitizers included), far below what a
# picture read from /dev/zero takes within seconds.
MAX_RSS_KB = 700 * 1024


def ServeForecast(root):
    """Today's page with every icon behind the markup 404; the server and its port."""
    today = TokyoToday()
    with open(PAGE, encoding="utf-8") as f:
        page = f.read().replace("03月05日", f"{today.month:02d}月{today.day:02d}日")
    page = page.replace("https://icons.example", "/markup-reason")
    folder = os.path.join(root, "forecast", "1", "2", "3", "4")
    os.makedirs(folder)
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    server = subprocess.Popen([sys.executable, SERVER, "--root", root],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    return server, int(server.stdout.readline())


def ResidentKb(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def RunChecks(session, args):
    root = os.path.join(session.tmp, "web")
    server, port = ServeForecast(root)
    try:
        run = VeltraRun(session, args.program, args.out)
        prefix = f"http://127.0.0.1:{port}/forecast/"
        os.makedirs(run.data, exist_ok=True)
        with open(os.path.join(run.data, "Config.ini"), "w", encoding="ascii", newline="") as f:
            f.write(f"[Weather]\r\nURL={prefix}1/2/3/4/\r\n[WeatherSite]\r\nForecastPrefix={prefix}\r\n")
        name = "veltra-outside-text"
        proc = run.start(name)
        windows = MonthWindows(session, proc.pid)
        peak = 0

        def alive():
            nonlocal peak
            if proc.poll() is not None:
                raise Failure(f"Veltra ended with {proc.returncode}; its output:\n" + LogTail(session, name))
            peak = max(peak, ResidentKb(proc.pid))
            if peak > MAX_RSS_KB:
                raise Failure(f"Veltra grew to {peak // 1024} MB")
            return True

        def box_shown():
            alive()
            titles = [session.title(w) for w in session.windows_of(proc.pid)]
            return 1 in windows.list()[0] and "ヴェルトラ" in titles

        WaitFor("the month window and the error box of the failed icon download", box_shown, START_TIMEOUT)
        # A picture of /dev/zero takes gigabytes within a second or two.
        until = time.monotonic() + 5
        while time.monotonic() < until:
            alive()
            time.sleep(0.1)
        shot = os.path.join(args.out, "veltra-outside-text.png")
        session.screenshot(shot)
        Say(f"screenshot: {shot}")
        Say(f"ok: the markup reason phrase is shown as text (peak {peak // 1024} MB)")
        Check(ResidentKb(proc.pid) > 0, "Veltra is gone")
        # The box is modal; the end of the run is not what is checked here.
        session.stop(proc)
    finally:
        server.stdin.close()
        server.wait(10)


def main():
    return RunE2E(__doc__, RunChecks, "outside_text", "all outside-text end-to-end checks passed")


if __name__ == "__main__":
    sys.exit(main())
