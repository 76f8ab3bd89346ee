#!/usr/bin/env python3
"""The national weather service's forecast in the real Veltra, from a web
server on 127.0.0.1.

First run: "Config.ini" names an office and an area and points the service's
base address at the local server; the start-up fetch asks for /jma/130000.json,
draws WeatherIcon/Weather0.png, and hovering today shows the day popup with
today's forecast text and the service's credit.

Second run: "Config.ini" holds only the base address (a mirror), as a new
installation with a local mirror would; the place is chosen in the settings
dialog's third tab with the keyboard, and closing the dialog fetches the
forecast and stores the choice.

    e2e_jma.py --program build/bin/Veltra --out build/tests/e2e
"""

import codecs
import datetime
import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from veltra_e2e import (STORED_LOOKS, Check, GridRect, ReadIni, RunE2E, Say,  # noqa: E402
                        StartAndFindWindows, Terminate, TokyoToday, VeltraRun)
from xsession import Failure, Rgb, WaitFor  # noqa: E402
from e2e_schedules import CellRect, Centre, FindWindow, HeaderHeight  # noqa: E402
from e2e_settings import ClickTab, Key, OpenDialog  # noqa: E402

TESTS = os.path.dirname(HERE)
SAMPLE = os.path.join(TESTS, "weather_speech", "pages", "jma_130000.json")
SERVER = os.path.join(TESTS, "weather_speech", "loopback_server.py")
SAMPLE_DAY = datetime.date(2025, 1, 2)  # the sample's report day
TOKYO_INDEX = 19  # 東京都 in the office list, after the "choose" item


def ServeDocument(root):
    """The sample moved to today, at /jma/130000.json; the server and its port."""
    today = TokyoToday()
    with open(SAMPLE, encoding="utf-8") as f:
        text = f.read()

    def moved(m):
        day = datetime.date.fromisoformat(m.group(1)) - SAMPLE_DAY + today
        return day.isoformat() + "T"

    text = re.sub(r"(\d{4}-\d{2}-\d{2})T", moved, text)
    os.makedirs(os.path.join(root, "jma"))
    with open(os.path.join(root, "jma", "130000.json"), "w", encoding="utf-8") as f:
        f.write(text)
    server = subprocess.Popen([sys.executable, SERVER, "--root", root, "--slow", "3600"],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    return server, int(server.stdout.readline())


def WriteSettings(run, text):
    os.makedirs(run.data, exist_ok=True)
    with open(os.path.join(run.data, "Config.ini"), "w", encoding="utf-8", newline="") as f:
        f.write("[Calendar]\r\nCount=1\r\n" + text)


def IconName(session, wid):
    """The window's _NET_WM_ICON_NAME as text; xprop may print octal escapes."""
    out = session.x("xprop", "-id", str(wid), "-notype", "_NET_WM_ICON_NAME", check=False)
    m = re.search(r'= "(.*)"\s*$', out, re.S)
    if not m:
        return ""
    return codecs.escape_decode(m.group(1).encode("utf-8"))[0].decode("utf-8", "replace")


def HoverToday(session, proc, month):
    """Hovers today's cell; the popup's id and what it says."""
    rect = session.geometry(month)[:4]
    img = session.screenshot(os.path.join(session.tmp, "jma-month.png"))
    header_h = HeaderHeight(img, rect, Rgb(STORED_LOOKS(87).header))
    Check(header_h > 0, f"no header band found on the month window at {rect}")
    x, y = Centre(CellRect(GridRect(rect, header_h), TokyoToday()))
    session.x("xdotool", "mousemove", str(x - 3), str(y - 3))
    time.sleep(0.2)
    session.x("xdotool", "mousemove", str(x), str(y))
    popup, _ = FindWindow(session, proc.pid, r"^Veltra day popup: ", 15, "the day popup")
    return popup, WaitFor("the popup's text", lambda: IconName(session, popup) or None, 10)


def ConfiguredRun(session, args, base):
    run = VeltraRun(session, args.program, args.out)
    WriteSettings(run, f"[Jma]\r\nOffice=130000\r\nArea=130010\r\nBaseAddress={base}\r\n")
    proc, _, month, _ = StartAndFindWindows(session, run, "veltra-jma")
    icon = os.path.join(run.data, "WeatherIcon", "Weather0.png")
    WaitFor("WeatherIcon/Weather0.png", lambda: os.path.exists(icon), 60)
    with open(icon, "rb") as f:
        Check(f.read(8) == b"\x89PNG\r\n\x1a\n", "Weather0.png is not a PNG")
    Say("ok: the start-up fetch drew today's picture")
    popup, text = HoverToday(session, proc, month)
    session.screenshot(os.path.join(args.out, "jma-popup.png"))
    Check(text.splitlines()[0] == "曇時々晴", f"the day popup says {text!r}, expected today's 曇時々晴 first")
    Check("出典：気象庁" in text, f"the day popup {text!r} does not credit the service")
    Say(f"ok: the day popup shows today's forecast {text!r}")
    Terminate(session, proc, "veltra-jma")


def DialogRun(session, args, base):
    run = VeltraRun(session, args.program, args.out)
    WriteSettings(run, f"[Jma]\r\nBaseAddress={base}\r\n")
    proc, _, month, _ = StartAndFindWindows(session, run, "veltra-jma-dialog")
    icon = os.path.join(run.data, "WeatherIcon", "Weather0.png")
    time.sleep(2)
    Check(not os.path.exists(icon), "a forecast was fetched before any place was chosen")

    dialog = OpenDialog(session, proc, month)
    ClickTab(session, dialog, 2)
    # The office list, then 東京都; the areas follow from the office's document.
    Key(session, "alt+p", "Home")
    for _ in range(TOKYO_INDEX):
        session.x("xdotool", "key", "--clearmodifiers", "Down")
    time.sleep(2)
    session.screenshot(os.path.join(args.out, "jma-dialog.png"))
    Key(session, "Escape")
    WaitFor("the dialog to close", lambda: session.geometry(dialog) is None
            or session.geometry(dialog)[4] != "IsViewable" or None, 20)
    WaitFor("WeatherIcon/Weather0.png after the dialog closed", lambda: os.path.exists(icon), 60)
    jma = ReadIni(os.path.join(run.data, "Config.ini")).get("jma", {})
    Check(jma.get("office") == "130000" and jma.get("area") == "130010",
          f"Config.ini [Jma] holds {jma}, expected office 130000 and area 130010")
    _, text = HoverToday(session, proc, month)
    Check(text.splitlines()[0] == "曇時々晴", f"the day popup says {text!r} after choosing 東京都 東京地方")
    Say("ok: a place chosen in the dialog shows its forecast and is stored")
    Terminate(session, proc, "veltra-jma-dialog")


def RunChecks(session, args):
    server, port = ServeDocument(os.path.join(session.tmp, "web"))
    try:
        base = f"http://127.0.0.1:{port}/jma/"
        ConfiguredRun(session, args, base)
        DialogRun(session, args, base)
    finally:
        server.stdin.close()
        server.wait(10)


def main():
    return RunE2E(__doc__, RunChecks, "jma", "all weather-service end-to-end checks passed")


if __name__ == "__main__":
    sys.exit(main())
