#!/usr/bin/python3
"""Hostile or just large calendar data against the real Veltra: each object
once imported through the menu and once as a resource of the synced
collection, and servers that misbehave. Each must end within its budget
with a message to the person, while the calendar's menu keeps opening at
once; a school year's calendar as calendar services export it imports every
event.

    /usr/bin/python3 interop_hostile.py --program build/bin/Veltra --out DIR [--case NAME ...]
"""

import argparse
import datetime
import os
import re
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from interop_peers import PASSWORD, USER, Day, FaultyFront, Missing, OutsideAddress, Peers, Shown  # noqa: E402
from veltra_e2e import Check, LogTail, MonthWindows, RunInXSession, Say, TokyoToday  # noqa: E402
from xsession import Failure, WaitFor  # noqa: E402

SCHOOL_YEAR = os.path.join(HERE, "data", "school_year.ics")
SCHOOL_EVENTS = 76

# The menu must open this soon while anything runs: what a person takes for
# "at once". The sanitized build is slower at everything, so the menu's own
# time when the program is idle is allowed on top.
MENU_BUDGET = 0.3
# How long an import or a sync of hostile data may take to end with a message.
IMPORT_BUDGET = 60
SYNC_BUDGET = 150
# Far above what the calendar needs with sanitizers, far below a flood.
MAX_RSS_MB = 1500
MAX_DATA_MB = 20


def Hostile(today):
    """{name: (ics text, what a message must name, or None)}."""
    stamp = "DTSTAMP:20260101T000000Z\r\n"
    head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//hostile//EN\r\n"
    seconds_zone = (head + "BEGIN:VTIMEZONE\r\nTZID:Hostile/Seconds\r\nBEGIN:STANDARD\r\n"
                    "DTSTART:00010101T000000\r\nRRULE:FREQ=SECONDLY\r\nTZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\n"
                    "END:STANDARD\r\nEND:VTIMEZONE\r\nBEGIN:VEVENT\r\nUID:zone@hostile\r\n" + stamp +
                    f"DTSTART;TZID=Hostile/Seconds:{today:%Y%m%d}T100000\r\nSUMMARY:秒の時間帯\r\n"
                    "END:VEVENT\r\nEND:VCALENDAR\r\n")
    # 203 bytes: a minute rule over two years, a million occurrences.
    minutely = ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:min@h.jp\r\n" + stamp +
                f"DTSTART:{today.year}0101T000000Z\r\nRRULE:FREQ=MINUTELY;UNTIL={today.year + 2}0101T000000Z\r\n"
                "SUMMARY:every minute\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
    many = head + "".join(f"BEGIN:VEVENT\r\nUID:s{k}@hostile\r\n{stamp}DTSTART:19000101T000000Z\r\n"
                          f"RRULE:FREQ=SECONDLY\r\nSUMMARY:every second {k}\r\nEND:VEVENT\r\n"
                          for k in range(2000)) + "END:VCALENDAR\r\n"
    # The zone no reader can afford is refused and named; the rules are kept
    # and shown within their budget, so any message will do for them.
    return {
        "secondly_zone": (seconds_zone, "Hostile/Seconds"),
        "minutely_two_years": (minutely, None),
        "two_thousand_every_second": (many, None),
    }


def OnePerUid(text):
    """The calendar split into one calendar per event, each with the
    calendar's time zones."""
    head, _, rest = text.partition("BEGIN:VEVENT\r\n")
    body, _, _ = ("BEGIN:VEVENT\r\n" + rest).rpartition("END:VCALENDAR\r\n")
    events = ["BEGIN:VEVENT\r\n" + e for e in body.split("BEGIN:VEVENT\r\n") if e]
    return [head + e + "END:VCALENDAR\r\n" for e in events]


# -- the menu, timed -----------------------------------------------------------

class Calendar:
    """The running program with its month window, and its menu timed."""

    def __init__(self, session, veltra, name):
        self.session = session
        self.veltra = veltra
        self.name = name
        self.proc = veltra.start(name)
        self.windows = MonthWindows(session, self.proc.pid)
        self.log = os.path.join(session.log_dir, f"{name}.log")
        self.peak_mb = 0

        def month():
            self.alive()
            months = self.windows.list()[0]
            return months.get(1, [None])[0]

        self.month = WaitFor("the month window", month, 120)
        time.sleep(1.0)
        self.rect = session.geometry(self.month)[:4]

    def alive(self):
        if self.proc.poll() is not None:
            raise Failure(f"Veltra ended with {self.proc.returncode}:\n{LogTail(self.session, self.name)}")
        with open(f"/proc/{self.proc.pid}/status") as f:
            rss = next(int(line.split()[1]) for line in f if line.startswith("VmRSS:")) // 1024
        self.peak_mb = max(self.peak_mb, rss)
        Check(self.peak_mb < MAX_RSS_MB, f"Veltra grew to {self.peak_mb} MB")

    def popups(self, before):
        return [w for w in set(self.session.windows_of(self.proc.pid)) - before
                if not self.session.title(w).startswith("Veltra ")]

    def open_menu(self):
        """Right-clicks the header; seconds until the menu is on screen."""
        before = set(self.session.windows_of(self.proc.pid))
        x, y, w, _ = self.rect
        self.session.x("xdotool", "mousemove", str(x + w // 2), str(y + 8))
        start = time.monotonic()
        self.session.x("xdotool", "click", "3")
        WaitFor("the popup menu to open", lambda: self.popups(before), 60, interval=0.01)
        return time.monotonic() - start, before

    def menu_time(self):
        took, before = self.open_menu()
        self.session.x("xdotool", "key", "Escape")
        WaitFor("the popup menu to close", lambda: not self.popups(before), 30)
        return took

    def messages(self):
        with open(self.log, "rb") as f:
            text = f.read().decode(errors="replace")
        return [line for line in text.splitlines() if line and not line.startswith(("qt.", "QStandardPaths"))]

    def import_file(self, path):
        """The menu's import command, the file's name typed into the chooser."""
        took, before = self.open_menu()
        self.session.x("xdotool", "key", "i")
        chooser = WaitFor("the file chooser", lambda: [w for w in self.popups(before)
                                                        if "予定の読み込み" in self.session.title(w)], 60)[0]
        time.sleep(0.5)
        self.session.x("xdotool", "windowactivate", "--sync", str(chooser), check=False)
        self.session.x("xdotool", "type", "--delay", "5", path)
        self.session.x("xdotool", "key", "Return")

    def responsive_until(self, what, done, budget, baseline, awaited="end"):
        """Times the menu again and again until done() holds; fails when the
        menu was slow once or done() never came within the budget."""
        deadline = time.monotonic() + budget
        slowest = 0
        while True:
            self.alive()
            result = done()
            if result:
                return result, slowest
            if time.monotonic() > deadline:
                said = "\n".join(self.messages()[-10:]) or "nothing"
                raise Failure(f"{what}: no {awaited} within {budget} s (the program said: {said})")
            took = self.menu_time()
            slowest = max(slowest, took)
            Check(took <= MENU_BUDGET + baseline,
                  f"during {what} the menu took {took:.2f} s to open (idle {baseline:.2f} s)")
            time.sleep(0.5)


def DataMegabytes(folder):
    total = 0
    for root, _, files in os.walk(folder):
        total += sum(os.path.getsize(os.path.join(root, f)) for f in files)
    return total / 1e6


def AtMostOneLineADay(ctx, veltra, needle):
    """However often an event recurs within a day, the day shows it once."""
    lines = Shown(veltra, ctx.cal).lines(ctx.today, ctx.today + datetime.timedelta(days=30))
    crowded = {Day(d): n for d, ls in lines.items() if (n := sum(needle in line for line in ls)) > 1}
    Check(not crowded, f"days showing {needle!r} more than once: {dict(list(crowded.items())[:5])}")


def NewMessage(calendar, count, needle=None):
    """What the program said since the first `count` lines, once it says
    anything (or anything naming the needle); a message may run over lines."""
    def probe():
        fresh = calendar.messages()[count:]
        if fresh and (needle is None or any(needle in m for m in fresh)):
            return "\n".join(fresh)
        return None
    return probe


# -- the cases -------------------------------------------------------------------

def ImportCase(name):
    def run(ctx):
        text, named = Hostile(ctx.today)[name]
        path = os.path.join(ctx.session.tmp, f"{name}.ics")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(text)
        server, khal, phone, veltra = ctx.peers
        veltra.write_store(caldav=False)
        cal = Calendar(ctx.session, veltra, f"veltra-import-{name}")
        baseline = min(cal.menu_time() for _ in range(3))
        seen = len(cal.messages())
        cal.import_file(path)
        message, slowest = cal.responsive_until(f"the import of {name}", NewMessage(cal, seen, named),
                                                IMPORT_BUDGET, baseline, f"message naming {named}" if named else "message")
        Check(DataMegabytes(veltra.run.data) < MAX_DATA_MB,
              f"the data folder holds {DataMegabytes(veltra.run.data):.0f} MB after the import")
        ctx.session.stop(cal.proc, timeout=60)
        AtMostOneLineADay(ctx, veltra, "every minute")
        Say(f"ok: importing {name} ended with {message!r}; menu at most {slowest:.2f} s (idle {baseline:.2f} s), "
            f"peak {cal.peak_mb} MB")
    return run


def SyncedCase(name):
    def run(ctx):
        text, named = Hostile(ctx.today)[name]
        server, khal, phone, veltra = ctx.peers
        # A resource holds the events of one UID, as a server keeps them.
        for k, one in enumerate(OnePerUid(text)):
            with open(os.path.join(server.folder, f"{name}-{k}.ics"), "w", encoding="utf-8", newline="") as f:
                f.write(one)
        # One day of the person's own, which must still reach the server.
        day = ctx.today + datetime.timedelta(days=3)
        veltra.day(day, "通院")
        veltra.write_store()
        before = StateStamp(veltra)
        cal = Calendar(ctx.session, veltra, f"veltra-sync-{name}")
        baseline = min(cal.menu_time() for _ in range(3))
        # What the sync keeps it says nothing about; what it refuses it names.
        ended = NewMessage(cal, 0, named) if named else SyncEnded(veltra, cal, before)
        message, slowest = cal.responsive_until(f"the sync of {name}", ended, SYNC_BUDGET, baseline,
                                                f"message naming {named}" if named else "end")
        WaitFor("the person's own day on the server", lambda: any(f"{day:%Y%m%d}" in r.decode(errors="replace")
                                                                  for r in server.resources().values()), 60)
        Check(DataMegabytes(veltra.run.data) < MAX_DATA_MB,
              f"the data folder holds {DataMegabytes(veltra.run.data):.0f} MB after the sync")
        ctx.session.stop(cal.proc, timeout=60)
        AtMostOneLineADay(ctx, veltra, "every minute")
        Say(f"ok: syncing {name} ended{f' with {message!r}' if named else ''}; menu at most {slowest:.2f} s, peak {cal.peak_mb} MB")
    return run


def StateStamp(veltra):
    path = veltra.state_file()
    return os.stat(path).st_mtime_ns if os.path.exists(path) else 0


def SyncEnded(veltra, cal, before):
    """True once the sync at the start has written its state (which was at
    `before` when the program started) and all has been quiet since."""
    path = veltra.state_file()
    quiet = veltra._quiet(cal.proc, cal.name)
    return lambda: os.path.exists(path) and os.stat(path).st_mtime_ns != before and quiet()


def ServerCase(fault, needle, runs=1, own_day_arrives=False, budget=SYNC_BUDGET):
    """A sync (or `runs` of them, one a start) with a server that does the
    fault: each ends within its budget with the menu responsive, the person
    is told once in all, naming the needle, and the rest still syncs."""
    def run(ctx):
        server, khal, phone, veltra = ctx.peers
        front = FaultyFront(server, fault)
        day = ctx.today + datetime.timedelta(days=3)
        named = needle(day)
        told = []
        try:
            veltra.point_at(front.url)
            veltra.secrets.store(f"CalDAV {USER} {front.url}", PASSWORD)
            veltra.day(day, "通院")
            veltra.write_store()
            slowest = 0
            for k in range(runs):
                before = StateStamp(veltra)
                cal = Calendar(ctx.session, veltra, f"veltra-{fault}-{k + 1}")
                baseline = min(cal.menu_time() for _ in range(3))
                # A sync that fails ends with its message, one that goes through with its state.
                synced, told_now = SyncEnded(veltra, cal, before), NewMessage(cal, 0, named)
                _, took = cal.responsive_until(f"sync {k + 1} with a server that does {fault}",
                                               lambda: synced() or told_now(), budget, baseline,
                                               f"end or message naming {named}")
                slowest = max(slowest, took)
                ctx.session.stop(cal.proc, timeout=60)
                said = "\n".join(cal.messages())
                told += [said] if named in said else []
            if own_day_arrives:
                Check(any(f"{day:%Y%m%d}" in r.decode(errors="replace") for r in server.resources().values()),
                      f"the person's own day did not reach the server: {sorted(server.resources())}")
        finally:
            front.close()
        Check(len(told) == 1, f"over {runs} syncs the person was told about {named!r} {len(told)} times: {told}")
        Say(f"ok: a server that does {fault}: told once over {runs} syncs: {told[0]!r}; menu at most {slowest:.2f} s")
    return run


def PlainHttpToNamedHost(ctx):
    """Plain http to a host that is not this machine's loopback: the server
    asks for the password, and the program says why it sends none. The
    machine's outside address stands for such a host, listening for real;
    without one, a name that does not resolve."""
    server, khal, phone, veltra = ctx.peers
    outside = OutsideAddress()
    front = FaultyFront(server, "none", host=outside) if outside else None
    try:
        url = front.url if front else f"http://calendar.example:{server.port}/{USER}/cal/"
        veltra.point_at(url)
        veltra.secrets.store(f"CalDAV {USER} {url}", PASSWORD)
        veltra.write_store()
        cal = Calendar(ctx.session, veltra, "veltra-plain-http")
        want = "暗号化されていない接続(http)ではパスワードを送りません"
        message = WaitFor("the sync's message", NewMessage(cal, 0), SYNC_BUDGET)
        ctx.session.stop(cal.proc, timeout=60)
        Check(want in message, f"the program said {message!r} for {url}; expected its own reason: {want}…")
        Check(not front or not any("authorization" in h.lower() for h in front.headers_seen),
              "the password went over plain http")
    finally:
        if front:
            front.close()
    Say(f"ok: plain http to {url}: {message!r}")


def SchoolYear(ctx):
    """A past school year's calendar, every event imported."""
    server, khal, phone, veltra = ctx.peers
    veltra.write_store(caldav=False)
    cal = Calendar(ctx.session, veltra, "veltra-school-year")
    cal.import_file(SCHOOL_YEAR)
    message = WaitFor("the import's message", NewMessage(cal, 0), IMPORT_BUDGET)
    numbers = [int(n) for n in re.findall(r"\d+", message)]
    ctx.session.stop(cal.proc, timeout=60)
    import icalendar
    with open(SCHOOL_YEAR, "rb") as f:
        events = icalendar.Calendar.from_ical(f.read()).walk("VEVENT")
    shown = Shown(veltra, ctx.cal)
    lines = shown.lines(datetime.date(2025, 3, 1), datetime.date(2026, 5, 1))
    missing = []
    for ev in events:
        start = ev["DTSTART"].dt
        day = start.astimezone(datetime.timezone(datetime.timedelta(hours=9))).date() if hasattr(start, "hour") else start
        if not any(str(ev["SUMMARY"]) in line for line in lines.get(day, [])):
            missing.append(f"{Day(day)} {ev['SUMMARY']}")
    Check(not missing, f"{len(missing)} of the {len(events)} events do not show on their first day: {missing[:10]}")
    Check(SCHOOL_EVENTS in numbers, f"the import said {message!r}; expected it to count {SCHOOL_EVENTS} events")
    Say(f"ok: the school year imported: {message!r}")


CASES = {"school_year": SchoolYear, "plain_http_named_host": PlainHttpToNamedHost,
         # A listing may take minutes from a large collection, not for ever.
         "trickling_server": ServerCase("trickle", lambda day: "同期", budget=330),
         "listed_elsewhere": ServerCase("elsewhere", lambda day: "elsewhere.example", own_day_arrives=True),
         # Refused again and again, the entry is named once, not at every sync.
         "uploads_refused": ServerCase("refuse", lambda day: f"day-{day:%Y%m%d}", runs=5)}
for _name in Hostile(datetime.date(2027, 1, 1)):
    CASES[f"import_{_name}"] = ImportCase(_name)
    CASES[f"synced_{_name}"] = SyncedCase(_name)


class Context:
    def __init__(self, session, args):
        self.session = session
        self.today = TokyoToday()
        self.peers = Peers(session, args.program, args.out)
        self.cal = os.path.join(os.path.dirname(args.program), "veltra-cal")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the Veltra executable")
    parser.add_argument("--out", required=True, help="folder for the screenshots and logs")
    parser.add_argument("--case", action="append", choices=sorted(CASES), help="the cases to run (default all)")
    args = parser.parse_args()
    args.out = os.path.abspath(args.out)
    args.program = os.path.abspath(args.program)
    lacking = Missing()
    if lacking:
        print(f"skipped: missing {', '.join(lacking)} (scripts/install-deps.sh)")
        return 77
    failed = []
    for name in args.case or sorted(CASES):
        Say(f"== {name}")
        rc = RunInXSession(args, lambda session, a: CASES[name](Context(session, a)), f"hostile-{name}",
                           done=f"{name}: passed")
        if rc:
            failed.append(name)
    if failed:
        Say(f"failed: {' '.join(failed)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
