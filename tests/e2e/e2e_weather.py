#!/usr/bin/env python3
"""The forecast of the real Veltra, fetched from a web server on 127.0.0.1.

Serves a forecast page that starts today (in Tokyo) with its ten icons, starts
Veltra on a private X desktop with that page as its weather address, and
checks that the start-up fetch lands all ten icons in the data folder while
the month window is up. Then the address is pointed at a server that never
answers, and the calendar must still start and end normally.

    e2e_weather.py --program build/bin/Veltra --out build/tests/e2e
"""

import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from veltra_e2e import (START_TIMEOUT, Check, LogTail, MonthWindows, RunE2E, Say, Terminate,  # noqa: E402
                        TokyoToday, VeltraRun)
from xsession import Failure, WaitFor  # noqa: E402

TESTS = os.path.dirname(HERE)
PAGE = os.path.join(TESTS, "weather_speech", "pages", "full.html")
SERVER = os.path.join(TESTS, "weather_speech", "loopback_server.py")


def ServeForecast(root):
    """The page with today's date and icons on this server; the server's port."""
    today = TokyoToday()
    with open(PAGE, encoding="utf-8") as f:
        page = f.read().replace("03月05日", f"{today.month:02d}月{today.day:02d}日")
    page = page.replace("https://icons.example", "")
    os.makedirs(os.path.join(root, "forecast", "1", "2", "3", "4"))
    with open(os.path.join(root, "forecast", "1", "2", "3", "4", "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    # Any small picture will do; the program decodes what it gets.
    icon = subprocess.run(["convert", "-size", "16x10", "xc:red", "png:-"], check=True,
                          capture_output=True).stdout
    for name in ("large/100", "large/300", "small/101", "small/102", "small/200", "small/201", "small/202",
                 "small/300", "small/313", "small/400"):
        path = os.path.join(root, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(icon)
    server = subprocess.Popen([sys.executable, SERVER, "--root", root, "--slow", "3600"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    return server, int(server.stdout.readline())


def WriteSettings(run, prefix, page):
    os.makedirs(run.data, exist_ok=True)
    with open(os.path.join(run.data, "Config.ini"), "w", encoding="ascii", newline="") as f:
        f.write(f"[Weather]\r\nURL={page}\r\n[WeatherSite]\r\nForecastPrefix={prefix}\r\n")


def StartCalendar(session, run, name):
    """Starts the program and waits for its first month window."""
    proc = run.start(name)
    windows = MonthWindows(session, proc.pid)

    def shown():
        if proc.poll() is not None:
            raise Failure(f"Veltra ended during start-up with {proc.returncode}; its output:\n"
                          + LogTail(session, name))
        return 1 in windows.list()[0]

    WaitFor("month window 1", shown, START_TIMEOUT)
    return proc


def RunChecks(session, args):
    Check(shutil.which("convert"), "ImageMagick's convert is missing (scripts/install-deps.sh)")
    root = os.path.join(session.tmp, "web")
    server, port = ServeForecast(root)
    try:
        run = VeltraRun(session, args.program, args.out)
        prefix = f"http://127.0.0.1:{port}/forecast/"
        WriteSettings(run, prefix, prefix + "1/2/3/4/")
        proc = StartCalendar(session, run, "veltra-weather")
        icons = [os.path.join(run.data, "WeatherIcon", f"Weather{i}.png") for i in range(10)]
        WaitFor("ten forecast icons in the data folder", lambda: all(os.path.exists(p) for p in icons), 60)
        Check(proc.poll() is None, "Veltra ended after the forecast was fetched")
        shot = os.path.join(args.out, "veltra-weather.png")
        session.screenshot(shot)
        Say(f"screenshot: {shot}")
        Say("ok: the start-up fetch stored all ten forecast icons")
        Terminate(session, proc, "veltra-weather")

        # A server that takes the request and never answers.
        silent = VeltraRun(session, args.program, args.out)
        prefix = f"http://127.0.0.1:{port}/slow/"
        WriteSettings(silent, prefix, prefix + "1/2/3/4/")
        started = time.monotonic()
        proc = StartCalendar(session, silent, "veltra-silent-weather")
        Check(time.monotonic() - started < START_TIMEOUT, "start-up waited for the silent server")
        Terminate(session, proc, "veltra-silent-weather")
        Say("ok: a silent weather server does not hold up the calendar")
    finally:
        server.stdin.close()
        server.wait(10)


def main():
    return RunE2E(__doc__, RunChecks, "weather", "all forecast end-to-end checks passed")


if __name__ == "__main__":
    sys.exit(main())
