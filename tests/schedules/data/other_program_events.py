"""Writes to the standard output a calendar made with Python's icalendar
module, as a phone's CalDAV library or a terminal calendar writes one: its
own folding, escaping and value forms, not ours."""
import datetime
import sys

import icalendar

NY = "America/New_York"


def zone():
    tz = icalendar.Timezone()
    tz.add("tzid", NY)
    for kind, start, frm, to, rule in (
            (icalendar.TimezoneDaylight, datetime.datetime(2007, 3, 11, 2), -5, -4, {"freq": "yearly", "bymonth": 3, "byday": "2SU"}),
            (icalendar.TimezoneStandard, datetime.datetime(2007, 11, 4, 2), -4, -5, {"freq": "yearly", "bymonth": 11, "byday": "1SU"})):
        part = kind()
        part.add("dtstart", start)
        part.add("tzoffsetfrom", datetime.timedelta(hours=frm))
        part.add("tzoffsetto", datetime.timedelta(hours=to))
        part.add("rrule", rule)
        tz.add_component(part)
    return tz


def event(uid, summary, **props):
    e = icalendar.Event()
    e.add("uid", uid)
    e.add("dtstamp", datetime.datetime(2026, 12, 1, tzinfo=datetime.timezone.utc))
    e.add("summary", summary)
    for name, value in props.items():
        if isinstance(value, tuple):
            e.add(name.replace("_", "-"), value[0], parameters=value[1])
        else:
            e.add(name.replace("_", "-"), value)
    return e


def main():
    cal = icalendar.Calendar()
    cal.add("prodid", "-//python icalendar//fixture//EN")
    cal.add("version", "2.0")
    cal.add_component(zone())
    tzid = {"TZID": NY}
    # Weekly on Tuesdays at 18:00 New York time, one week left out, one moved.
    cal.add_component(event("weekly@py", "Practice, weekly; \"bring shoes\"",
                            dtstart=(datetime.datetime(2027, 1, 5, 18), tzid),
                            dtend=(datetime.datetime(2027, 1, 5, 19), tzid),
                            rrule={"freq": "weekly", "count": 4},
                            exdate=(datetime.datetime(2027, 1, 12, 18), tzid)))
    cal.add_component(event("weekly@py", "Practice (moved)",
                            recurrence_id=(datetime.datetime(2027, 1, 19, 18), tzid),
                            dtstart=(datetime.datetime(2027, 1, 20, 18), tzid),
                            dtend=(datetime.datetime(2027, 1, 20, 19), tzid)))
    cal.add_component(event("birthday@py", "誕生日", dtstart=datetime.date(1960, 1, 15),
                            rrule={"freq": "yearly"}, description="長い説明。" * 60))
    cal.add_component(event("utc@py", "Flight", dtstart=datetime.datetime(2027, 1, 30, 15, 30, tzinfo=datetime.timezone.utc),
                            duration=datetime.timedelta(hours=2), location="Gate 5, Terminal 2"))
    sys.stdout.write(cal.to_ical().decode("utf-8"))


main()
