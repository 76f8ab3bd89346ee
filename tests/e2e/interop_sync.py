#!/usr/bin/python3
"""The real Veltra, khal (through vdirsyncer) and a phone (python3-caldav) on
one Radicale collection on 127.0.0.1.

Each case is one run: a fresh server, a fresh khal, a fresh data folder.
What another program makes must show in Veltra once on every day it falls
on, without Veltra writing a copy of it to the server; what Veltra keeps
must read right in khal; edits and deletions travel both ways with the next
sync; two syncs in a row change nothing; at the end the collection holds one
resource per event.

    /usr/bin/python3 interop_sync.py --program build/bin/Veltra --out DIR [--case NAME ...]
"""

import argparse
import datetime
import os
import sys

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from interop_peers import TOKYO, Day, Missing, Peers, Shown  # noqa: E402
from veltra_e2e import Check, RunInXSession, Say, TokyoToday  # noqa: E402
from xsession import Failure, WaitFor  # noqa: E402

ALARM_LEAD = 10  # minutes, the program's own lead


def Brief(items, shown=8):
    """A list for a message: its first few items and how many in all."""
    items = sorted(items)
    head = ", ".join(str(i) for i in items[:shown])
    return f"[{head}{f', … ({len(items)} in all)' if len(items) > shown else ''}]"


def KeptWhole(veltra, uid, line):
    """The events store keeps the event once, with the line as it came."""
    kept = veltra.kept(uid)
    Check(len(kept) == 1 and any(x.rstrip("\r") == line for x in kept[0].split("\n")),
          f"the events store keeps {len(kept)} objects with UID {uid}"
          + (f", without the line {line[:60]!r}…" if len(kept) == 1 else ""))


def OnlyOwnResources(server, before, what):
    """The collection is what it was: nothing uploaded, nothing changed."""
    after = server.snapshot()
    added = sorted(set(after) - set(before))
    changed = sorted(n for n in before if n in after and after[n] != before[n])
    gone = sorted(set(before) - set(after))
    Check(not added and not changed and not gone,
          f"{what}: the collection changed: added {Brief(added)}, changed {Brief(changed)}, removed {Brief(gone)}")


# -- the cases: rows of three scenarios ---------------------------------------
#
# A row puts something on one side before the first sync (make), checks what
# the other side shows after it (shown), may change it on its side (change)
# and checks the other side after the next sync (changed). The rows of one
# scenario share one server, khal, phone and data folder, so that what one
# row does shows up as a fault of another when it leaks.

class Row:
    def __init__(self, name, make, shown, change=None, changed=None, resources=1):
        self.name = name
        self.make = make
        self.shown = shown
        self.change = change
        self.changed = changed
        self.resources = resources  # in the collection at the end


def After(d, days=0, weeks=0):
    return d + datetime.timedelta(days=days, weeks=weeks)


def OwnRows(ctx):
    """Veltra's own days, read in khal; khal's edits of them come back."""
    server, khal, phone, veltra = ctx.peers
    dated, timed, marked, holiday, renamed, described, edited, deleted = (After(ctx.today, 10 + k) for k in range(8))
    yearly = After(ctx.today, 20)
    if (yearly.month, yearly.day) == (2, 29):
        yearly = After(yearly, 1)

    def rows(day):
        return [r[1:] for r in ctx.khal_list().get(day, [])]

    def resource_of(day, timed=False):
        """The vdir's events that start on the day (timed or all-day)."""
        out = []
        for name in khal.files():
            ev = khal.event(name)
            start = ev["DTSTART"].dt
            if hasattr(start, "hour") == timed and start.strftime("%Y%m%d") == f"{day:%Y%m%d}":
                out.append(ev)
        return out

    def check_timed():
        at_ten = [r for r in rows(timed) if r[0] == "10:00"]
        Check(len(rows(timed)) == 2 and len(at_ten) == 1 and "歯科検診" in at_ten[0][2],
              f"khal shows {rows(timed)}; expected the day's all-day event and a 10:00 event")
        ten = resource_of(timed, timed=True)
        Check(len(ten) == 1, f"{len(ten)} timed resources on the day, expected one")
        start = ten[0]["DTSTART"]
        Check(start.params.get("TZID") == "Asia/Tokyo" and start.dt.hour == 10,
              f"the 10:00 event starts {start.to_ical()!r} {dict(start.params)}, expected 10:00 in Asia/Tokyo")
        triggers = [a["TRIGGER"].to_ical().decode() for a in ten[0].walk("VALARM")]
        Check(triggers == [f"-PT{ALARM_LEAD}M"], f"its alarms: {triggers}, expected -PT{ALARM_LEAD}M")

    def check_holiday():
        hol = resource_of(holiday)
        Check(len(hol) == 1 and any("HOLIDAY" in k for k in hol[0].keys()),
              f"the day's resources carry {[sorted(h.keys()) for h in hol]}: no holiday property")
        Check(len(rows(holiday)) == 1 and rows(holiday)[0][2].strip(), f"khal shows {rows(holiday)}")

    def uid_of(day):
        return str(resource_of(day)[0]["UID"])

    def on_phone(day):
        """The titles of the phone's all-day events on the day."""
        out = []
        for cal in phone.events().values():
            for ev in cal.walk("VEVENT"):
                start = ev["DTSTART"].dt
                if not hasattr(start, "hour") and start == day:
                    out.append(str(ev.get("SUMMARY", "")))
        return out

    def check_edited():
        Check([r[2:] for r in rows(edited)] == [("懇親会(会場変更)", "懇親会(会場変更)\n二階の和室")],
              f"khal shows {rows(edited)} after the day was changed in Veltra")
        Check(on_phone(edited) == ["懇親会(会場変更)"], f"the phone shows {on_phone(edited)}")

    def check_deleted():
        Check(rows(deleted) == [], f"khal shows {rows(deleted)} after the day was emptied in Veltra")
        Check(on_phone(deleted) == [], f"the phone shows {on_phone(deleted)}")

    return [
        Row("dated", lambda: veltra.day(dated, "忘年会\n会費は五千円"),
            lambda: Check(rows(dated) == [("", "", "忘年会", "忘年会\n会費は五千円")],
                          f"khal shows {rows(dated)}; expected one all-day 忘年会 with the text as description")),
        Row("yearly", lambda: veltra.every_year(yearly.month, yearly.day, "結婚記念日"),
            lambda: [Check([r[2] for r in rows(yearly.replace(year=y))] == ["結婚記念日"],
                           f"khal shows {rows(yearly.replace(year=y))} on {Day(yearly.replace(year=y))}")
                     for y in range(yearly.year, yearly.year + 3)]),
        Row("timed", lambda: veltra.day(timed, "[10:00] 歯科検診"), check_timed, resources=2),
        Row("mark_only", lambda: veltra.day(marked, "", mark=1),
            lambda: Check(len(rows(marked)) == 1 and rows(marked)[0][2].strip(),
                          f"khal shows {rows(marked)}; expected one event named for the mark")),
        Row("holiday", lambda: veltra.holiday(holiday), check_holiday),
        Row("khal_title", lambda: veltra.day(renamed, "送別会\n会費は三千円"),
            lambda: Check([r[2] for r in rows(renamed)] == ["送別会"], f"khal shows {rows(renamed)}"),
            lambda: khal.edit(uid_of(renamed), summary="歓送迎会"),
            lambda: Check(veltra.day_text(renamed) == "歓送迎会\r\n会費は三千円\r\n",
                          f"after khal renamed 送別会 to 歓送迎会 the day holds {veltra.day_text(renamed)!r}")),
        Row("khal_description", lambda: veltra.day(described, "棚卸し\n午後から"),
            lambda: Check([r[2] for r in rows(described)] == ["棚卸し"], f"khal shows {rows(described)}"),
            lambda: khal.edit(uid_of(described), description="棚卸し\n午前から\n倉庫で"),
            lambda: Check(veltra.day_text(described) == "棚卸し\r\n午前から\r\n倉庫で\r\n",
                          f"after khal's new description the day holds {veltra.day_text(described)!r}")),
        Row("veltra_edit", lambda: veltra.day(edited, "懇親会\n一階の食堂"),
            lambda: Check(on_phone(edited) == ["懇親会"], f"the phone shows {on_phone(edited)}"),
            lambda: veltra.edit_day(edited, "懇親会(会場変更)\n二階の和室"), check_edited),
        Row("veltra_delete", lambda: veltra.day(deleted, "町内清掃"),
            lambda: Check(on_phone(deleted) == ["町内清掃"], f"the phone shows {on_phone(deleted)}"),
            lambda: veltra.edit_day(deleted, ""), check_deleted, resources=0),
    ]


def KhalRows(ctx):
    """khal's events, read in Veltra; khal's edits and deletions arrive."""
    server, khal, phone, veltra = ctx.peers
    d, later = After(ctx.today, 3), After(ctx.today, 4)
    far = After(d, weeks=52 * 5)  # past any window a sync might have used
    uids = {}
    first, last = After(d, -1), After(d, weeks=8)

    def new(title, *words):
        return lambda: uids.__setitem__(title, khal.new(*words, title))

    def once_on(title, days, shown_first=first, shown_last=last):
        def check():
            got = ctx.shown.days_of(title, shown_first, shown_last)
            want = {day: 1 for day in days}
            Check(got == want, f"Veltra shows {title!r} on {Brief(f'{Day(k)}×{v}' for k, v in got.items())}, "
                  f"expected once on each of {Brief(Day(k) for k in want)}")
        return check

    def at(title, day, time, recurring=False):
        def check():
            # A single event shows on no other day; a recurring one is looked at on this day alone.
            once_on(title, [day], *((day, day) if recurring else ()))()
            events = (ctx.shown.events(day, day) or {}).get(day, [])
            Check((time, title) in events, f"Veltra lists {events} on {Day(day)}; expected {title} at {time}")
        return check

    weekly = [After(d, weeks=k) for k in range(9) if After(d, weeks=k) <= last]
    # New York's summer time starts on the second Sunday of March.
    year = d.year if d < datetime.date(d.year, 3, 1) else d.year + 1
    march = datetime.date(year, 3, 1)
    switch = After(march, (6 - march.weekday()) % 7 + 7)
    ny_before = After(switch, -3)  # the Thursday before, and the one after
    ny_after = After(ny_before, weeks=1)
    ny_first = After(ny_before, weeks=-((ny_before - d).days // 7))
    return [
        Row("timed", new("打ち合わせ", Day(d), "09:00", "10:30"), at("打ち合わせ", d, "09:00")),
        Row("all_day", new("健康診断", Day(d)), once_on("健康診断", [d])),
        Row("three_day", new("社員旅行", Day(later), Day(After(later, 2))),
            once_on("社員旅行", [After(later, k) for k in range(3)])),
        Row("weekly_no_end", new("週例会", "-r", "weekly", Day(d), "19:00", "20:00"),
            lambda: (once_on("週例会", weekly)(), once_on("週例会", [far], far, far)())),
        Row("alarm", new("朝の薬", "-m", "15m", Day(later), "08:00", "08:15"),
            lambda: (at("朝の薬", later, "08:00")(), KeptWhole(veltra, uids["朝の薬"], "TRIGGER:-PT15M"))),
        # 18:00 in New York is 08:00 of the next day in Tokyo.
        Row("new_york", new("NY call", Day(d), "18:00", "19:00", "America/New_York"), at("NY call", later, "08:00")),
        # Weekly at 18:00 in New York across the change to summer time: 08:00
        # of the next day in Tokyo before it, 07:00 after.
        Row("new_york_weekly_across_summer_time",
            new("NY standup", "-r", "weekly", Day(ny_first), "18:00", "18:30", "America/New_York"),
            lambda: (at("NY standup", After(ny_before, 1), "08:00", True)(),
                     at("NY standup", After(ny_after, 1), "07:00", True)())),
        Row("edit", new("面談", Day(After(d, 1)), "15:00", "16:00"), once_on("面談", [After(d, 1)]),
            lambda: khal.edit(uids["面談"], summary="面談(延期)"),
            lambda: (once_on("面談(延期)", [After(d, 1)])(), once_on("面談", [After(d, 1)])())),
        Row("delete", new("読書会", "-r", "weekly", Day(After(d, 2)), "20:00", "21:00"),
            once_on("読書会", [After(d, 2, weeks=k) for k in range(9) if After(d, 2, weeks=k) <= last]),
            lambda: khal.delete(uids["読書会"]), once_on("読書会", [], first, far), resources=0),
    ]


PHONE_STAMP = "20260101T000000Z"
TOKYO_ZONE = ("BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
              "TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nTZNAME:JST\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n")


def PhoneEvent(uid, *props, zone=True):
    """One VCALENDAR as a phone writes it: `props` are the VEVENTs' lines,
    a None between two events."""
    events, current = [], []
    for p in props + (None,):
        if p is None:
            events.append("BEGIN:VEVENT\r\n" + f"UID:{uid}\r\nDTSTAMP:{PHONE_STAMP}\r\n"
                          + "".join(line + "\r\n" for line in current) + "END:VEVENT\r\n")
            current = []
        else:
            current.append(p)
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\n" + (TOKYO_ZONE if zone else "")
            + "".join(events) + "END:VCALENDAR\r\n")


def PhoneRows(ctx):
    """The phone's events, read in Veltra; its edits and deletions arrive."""
    server, khal, phone, veltra = ctx.peers
    d = After(ctx.today, 2)
    birthday = After(ctx.today, 5)
    if (birthday.month, birthday.day) == (2, 29):
        birthday = After(birthday, 1)
    weekly = [After(d, weeks=k) for k in range(8)]
    skipped, moved_from = weekly[1], weekly[2]
    moved_to = After(moved_from, 1)
    first, last = After(d, -1), weekly[-1]
    far = After(d, weeks=52 * 5)

    def put(ics):
        return lambda: phone.put(ics)

    def once_on(title, days, shown_first=first, shown_last=last):
        def check():
            got = ctx.shown.days_of(title, shown_first, shown_last)
            want = {day: 1 for day in days}
            Check(got == want, f"Veltra shows {title!r} on {Brief(f'{Day(k)}×{v}' for k, v in got.items())}, "
                  f"expected once on each of {Brief(Day(k) for k in want)}")
        return check

    def check_weekly():
        once_on("水泳", [w for w in weekly if w not in (skipped, moved_from)] + [moved_to])()
        moved = (ctx.shown.events(moved_to, moved_to) or {}).get(moved_to, [])
        Check(("12:00", "水泳") in moved, f"the moved occurrence on {Day(moved_to)}: {moved}, expected at 12:00")

    def check_birthday():
        for year in (birthday.year, birthday.year + 1, birthday.year + 10):
            b = birthday.replace(year=year)
            once_on("母の誕生日", [b], After(b, -1), After(b, 1))()

    long_text = "\\n".join(f"{k}. 持ち物は水筒と雨具、集合は駅前の時計台の下に八時半。" for k in range(60))
    yoga = [After(d, 3, weeks=k) for k in range(8) if After(d, 3, weeks=k) <= last]
    dentist = f"{After(d, 1):%Y%m%d}"
    return [
        Row("weekly_exdate_moved", put(PhoneEvent(
            "swim@phone", f"DTSTART;TZID=Asia/Tokyo:{d:%Y%m%d}T073000", f"DTEND;TZID=Asia/Tokyo:{d:%Y%m%d}T083000",
            "RRULE:FREQ=WEEKLY", f"EXDATE;TZID=Asia/Tokyo:{skipped:%Y%m%d}T073000", "SUMMARY:水泳", None,
            f"RECURRENCE-ID;TZID=Asia/Tokyo:{moved_from:%Y%m%d}T073000",
            f"DTSTART;TZID=Asia/Tokyo:{moved_to:%Y%m%d}T120000", f"DTEND;TZID=Asia/Tokyo:{moved_to:%Y%m%d}T130000",
            "SUMMARY:水泳")), check_weekly),
        Row("birthday_since_1960", put(PhoneEvent(
            "birthday@phone", f"DTSTART;VALUE=DATE:1960{birthday:%m%d}",
            f"DTEND;VALUE=DATE:{After(birthday.replace(year=1960), 1):%Y%m%d}", "RRULE:FREQ=YEARLY",
            "SUMMARY:母の誕生日", zone=False)), check_birthday),
        Row("long_japanese_description", put(PhoneEvent(
            "hike@phone", f"DTSTART;TZID=Asia/Tokyo:{d:%Y%m%d}T090000", f"DTEND;TZID=Asia/Tokyo:{d:%Y%m%d}T170000",
            "SUMMARY:遠足", f"DESCRIPTION:{long_text}")),
            lambda: (once_on("遠足", [d])(), KeptWhole(veltra, "hike@phone", f"DESCRIPTION:{long_text}"))),
        Row("edit", put(PhoneEvent(
            "dentist@phone", f"DTSTART;TZID=Asia/Tokyo:{dentist}T140000", f"DTEND;TZID=Asia/Tokyo:{dentist}T150000",
            "SUMMARY:歯医者")), once_on("歯医者", [After(d, 1)]),
            lambda: phone.replace("dentist@phone", phone.find("dentist@phone").data.replace(
                "SUMMARY:歯医者", "SUMMARY:歯医者(変更)")),
            lambda: (once_on("歯医者(変更)", [After(d, 1)])(), once_on("歯医者", [After(d, 1)])())),
        Row("delete", put(PhoneEvent(
            "yoga@phone", f"DTSTART;TZID=Asia/Tokyo:{yoga[0]:%Y%m%d}T180000",
            f"DTEND;TZID=Asia/Tokyo:{yoga[0]:%Y%m%d}T190000", "RRULE:FREQ=WEEKLY", "SUMMARY:ヨガ")),
            once_on("ヨガ", yoga), lambda: phone.delete("yoga@phone"), once_on("ヨガ", [], first, far), resources=0),
    ]


# Veltra's own days are uploaded by Veltra; other programs' events must
# never be.
SCENARIOS = {"own": (OwnRows, True), "khal": (KhalRows, False), "phone": (PhoneRows, False)}


def RunRows(ctx, scenario, rows):
    """Runs the rows; every row is checked, and the failures listed at the end."""
    server, khal, phone, veltra = ctx.peers
    uploads_allowed = SCENARIOS[scenario][1]
    failures = []

    def attempt(row, what, step):
        try:
            step()
            return True
        except Failure as err:
            failures.append(f"{scenario}:{row.name} ({what}): {err}")
            Say(f"FAILED {scenario}:{row.name} ({what}): {err}")
            return False

    def sync(what):
        khal.sync()
        before = server.snapshot()
        veltra.write_store() if not veltra.runs else None
        veltra.sync(what)
        if not uploads_allowed:
            attempt(Row("no upload", None, None), what, lambda: OnlyOwnResources(server, before, what))
        khal.sync()
        ctx.forget()

    for row in rows:
        row.make()
    sync("the first sync")
    good = [row for row in rows if attempt(row, "after the first sync", row.shown)]
    for row in good:
        Say(f"ok: {scenario}:{row.name} shows right after the first sync")
    # Every row changes, also one that showed wrong: the changes and the
    # count of resources at the end must not hang on the first look.
    changing = [row for row in rows if row.change and attempt(row, "its change", row.change)]
    if changing:
        sync("the sync after the changes")
        for row in changing:
            if attempt(row, "after the change on its side", row.changed):
                Say(f"ok: {scenario}:{row.name}: the change arrived with the next sync")
    attempt(Row("two syncs", None, None), "two syncs in a row", ctx.stable)
    want = sum(row.resources for row in rows)
    attempt(Row("one resource per event", None, None), "at the end",
            lambda: Check(len(server.resources()) == want,
                          f"the collection holds {Brief(server.resources())}, expected {want} resources"))
    if failures:
        raise Failure(f"{len(failures)} of the checks failed:\n  " + "\n  ".join(failures))


class Context:
    def __init__(self, session, args):
        self.session = session
        self.args = args
        self.today = TokyoToday()
        self.peers = Peers(session, args.program, args.out, ALARM_LEAD)
        self.shown = Shown(self.peers[3], os.path.join(os.path.dirname(args.program), "veltra-cal"))
        self._khal = None

    def khal_list(self):
        """What khal shows from today for three years, read once per sync."""
        if self._khal is None:
            self._khal = self.peers[1].list(self.today, self.today.replace(year=self.today.year + 3))
        return self._khal

    def forget(self):
        self._khal = None

    def stable(self):
        """Two more syncs on each side change nothing anywhere."""
        server, khal, phone, veltra = self.peers
        khal.sync()
        before = server.snapshot()
        veltra.sync("a second sync")
        days = veltra.shown_days()
        veltra.sync("a third sync")
        khal.sync()
        OnlyOwnResources(server, before, "two syncs in a row")
        Check(veltra.shown_days() == days, "two syncs in a row changed Veltra's days")
        Say("ok: two syncs in a row changed nothing")


def Selected(case):
    """"own" is every row of the scenario, "own:dated,yearly" two of them."""
    scenario, _, names = case.partition(":")
    if scenario not in SCENARIOS and scenario != "alarm":
        raise SystemExit(f"no scenario {scenario!r}: {sorted(SCENARIOS)}")
    return scenario, [n for n in names.split(",") if n]


def KhalAlarm(ctx):
    """khal's event with its own alarm 15 minutes ahead: the running Veltra
    raises it then, not at its own lead of ALARM_LEAD minutes."""
    server, khal, phone, veltra = ctx.peers
    now = datetime.datetime.now(TOKYO)
    lead_point = (now + datetime.timedelta(seconds=150)).replace(second=0, microsecond=0)
    start = lead_point + datetime.timedelta(minutes=15)
    if start.date() != now.date():
        Say(f"skipped: an alarm this close to midnight ({now:%H:%M}) belongs to tomorrow's list")
        return
    khal.new("-m", "15m", Day(start), f"{start:%H:%M}", f"{start + datetime.timedelta(minutes=30):%H:%M}", "服薬")
    khal.sync()
    veltra.write_store()
    veltra.sync("the sync of khal's event with an alarm")
    proc = veltra.start("veltra-alarm")

    def box():
        if proc.poll() is not None:
            raise Failure(f"Veltra ended with {proc.returncode}")
        return [w for w in ctx.session.windows_of(proc.pid) if ctx.session.title(w) == "ヴェルトラ"]

    own_lead_point = start - datetime.timedelta(minutes=ALARM_LEAD)
    wait = (own_lead_point - datetime.datetime.now(TOKYO)).total_seconds() - 30
    try:
        WaitFor(f"the alarm of 服薬 at {lead_point:%H:%M}, 15 minutes before {start:%H:%M}", box, wait, interval=0.5)
    except Failure:
        # Whether it rings at the program's own lead instead, or not at all.
        late = (own_lead_point - datetime.datetime.now(TOKYO)).total_seconds() + 60
        try:
            WaitFor("the alarm at the program's own lead", box, max(late, 1), interval=0.5)
            when = f"it rang at {datetime.datetime.now(TOKYO):%H:%M:%S}, at the program's own lead"
        except Failure:
            when = f"nor by {datetime.datetime.now(TOKYO):%H:%M:%S}, past the program's own lead"
        raise Failure(f"no alarm of 服薬 at {lead_point:%H:%M}, 15 minutes before {start:%H:%M}; {when}") from None
    came = datetime.datetime.now(TOKYO)
    ctx.session.screenshot(os.path.join(ctx.args.out, "interop-alarm.png"))
    Check(came >= lead_point - datetime.timedelta(seconds=5), f"the alarm came at {came:%H:%M:%S}, before its time")
    ctx.session.stop(proc)
    Say(f"ok: khal's alarm came at {came:%H:%M:%S}, 15 minutes before {start:%H:%M}")


def RunCase(session, args, scenario, names):
    ctx = Context(session, args)
    if scenario == "alarm":
        return KhalAlarm(ctx)
    rows = SCENARIOS[scenario][0](ctx)
    unknown = set(names) - {row.name for row in rows}
    if unknown:
        raise Failure(f"no rows {sorted(unknown)} in {scenario}: {[row.name for row in rows]}")
    RunRows(ctx, scenario, [row for row in rows if not names or row.name in names])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", required=True, help="the Veltra executable")
    parser.add_argument("--out", required=True, help="folder for the screenshots and logs")
    parser.add_argument("--case", action="append",
                        help=f"a scenario ({', '.join(SCENARIOS)}, alarm), or some of its rows as scenario:row,row "
                             "(default: every scenario)")
    args = parser.parse_args()
    args.out = os.path.abspath(args.out)
    args.program = os.path.abspath(args.program)
    lacking = Missing()
    if lacking:
        print(f"skipped: missing {', '.join(lacking)} (scripts/install-deps.sh)")
        return 77
    failed = []
    for case in args.case or list(SCENARIOS) + ["alarm"]:
        scenario, names = Selected(case)
        Say(f"== {case}")
        rc = RunInXSession(args, lambda session, a: RunCase(session, a, scenario, names), f"interop-{scenario}",
                           done=f"{case}: passed")
        if rc:
            failed.append(case)
    if failed:
        Say(f"failed: {' '.join(failed)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
