"""Calendar programs nobody here wrote, beside the real Veltra on one CalDAV
collection: Radicale on 127.0.0.1, khal with vdirsyncer, python3-caldav as
"the phone", and the desktop's secret store (gnome-keyring on a private
session bus) that hands Veltra its password.

Everything lives in folders of the X session's temporary folder: homes,
configuration, the server's storage and the keyring; nothing reads or writes
the real home. Debian's modules need Debian's interpreter: run with
/usr/bin/python3.
"""

import contextlib
import datetime
import hashlib
import os
import re
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source folder clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from veltra_e2e import LogTail, Say, VeltraRun  # noqa: E402
from xsession import Failure, WaitFor, _DieWithParent  # noqa: E402

USER = "alice"
PASSWORD = "s3cret-pa55"
TOKYO = datetime.timezone(datetime.timedelta(hours=9))

# Generous: the sanitized program starts and syncs several times slower.
SYNC_TIMEOUT = 120


def Day(d):
    return f"{d:%Y-%m-%d}"


def FreePort():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def Accepts(port):
    with socket.socket() as s:
        s.settimeout(0.5)
        return s.connect_ex(("127.0.0.1", port)) == 0


def OutsideAddress():
    """An address of this machine that is not loopback, when it has one
    (no packet is sent to find it)."""
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("192.0.2.1", 9))
            address = s.getsockname()[0]
    except OSError:
        return None
    return None if address.startswith("127.") else address


def Missing():
    """What this machine lacks for the interop runs (scripts/install-deps.sh)."""
    lacking = [p for p in ("radicale", "khal", "vdirsyncer", "gnome-keyring-daemon", "dbus-daemon", "secret-tool")
               if not any(os.access(os.path.join(d, p), os.X_OK) for d in os.environ.get("PATH", "").split(":"))]
    for module in ("caldav", "icalendar"):
        try:
            __import__(module)
        except ImportError:
            lacking.append(f"python3-{module} (for {sys.executable})")
    return lacking


class Radicale:
    """The server with plain-text passwords and one empty calendar
    alice/cal; its resources are files of one folder, read directly to see
    exactly what every client left there."""

    def __init__(self, session, root):
        self.session = session
        self.root = root
        self.port = FreePort()
        self.folder = os.path.join(root, "collections", "collection-root", USER, "cal")
        os.makedirs(self.folder)
        with open(os.path.join(self.folder, ".Radicale.props"), "w") as f:
            f.write('{"tag": "VCALENDAR"}')
        with open(os.path.join(root, "users"), "w") as f:
            f.write(f"{USER}:{PASSWORD}\n")
        with open(os.path.join(root, "config"), "w") as f:
            f.write(f"[server]\nhosts = 127.0.0.1:{self.port}\n"
                    f"[auth]\ntype = htpasswd\nhtpasswd_filename = {root}/users\nhtpasswd_encryption = plain\n"
                    "[rights]\ntype = owner_only\n"
                    f"[storage]\nfilesystem_folder = {root}/collections\n"
                    "[logging]\nlevel = info\nmask_passwords = True\n")
        self.proc = None

    def start(self):
        self.proc = self.session.spawn("radicale", ["radicale", "--config", os.path.join(self.root, "config")],
                                       env=dict(os.environ, HOME=self.root))
        WaitFor("Radicale to accept connections", lambda: self._up(), 30)

    def _up(self):
        if self.proc.poll() is not None:
            raise Failure(f"radicale ended with {self.proc.returncode}:\n{LogTail(self.session, 'radicale')}")
        return Accepts(self.port)

    @property
    def url(self):
        return f"http://127.0.0.1:{self.port}/{USER}/cal/"

    def resources(self):
        """{file name: bytes} of every resource in the collection."""
        out = {}
        for name in sorted(os.listdir(self.folder)):
            path = os.path.join(self.folder, name)
            if os.path.isfile(path) and not name.startswith("."):
                with open(path, "rb") as f:
                    out[name] = f.read()
        return out

    def snapshot(self):
        return {name: hashlib.sha256(data).hexdigest()[:16] for name, data in self.resources().items()}

    def requests(self, method):
        """How many requests of a method the server logged so far."""
        with open(os.path.join(self.session.log_dir, "radicale.log"), "rb") as f:
            text = f.read().decode(errors="replace")
        return text.count(f"{method} request for")


class SecretService:
    """A private session bus with gnome-keyring's secret service, unlocked,
    holding the password as the desktop would after the settings stored it."""

    def __init__(self, session, root):
        self.session = session
        self.root = root
        self.bus = os.path.join(root, "bus")
        os.makedirs(os.path.join(root, "runtime"), mode=0o700)
        self.address = f"unix:path={self.bus}"

    def env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def _env(self):
        env = self.session.env({"HOME": self.root, "XDG_DATA_HOME": os.path.join(self.root, "share"),
                                "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
                                "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime")})
        env.update(self.env())
        return env

    def start(self):
        self.session.spawn("dbus-daemon", ["dbus-daemon", "--session", "--nofork", f"--address={self.address}"],
                           env=self._env())
        WaitFor("the session bus", lambda: os.path.exists(self.bus), 20)
        log = open(os.path.join(self.session.log_dir, "gnome-keyring.log"), "wb")
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                   stdin=subprocess.PIPE, stdout=log, stderr=subprocess.STDOUT, env=self._env(),
                                   preexec_fn=_DieWithParent)
        log.close()
        self.session.procs.append(("gnome-keyring", keyring))
        # The login keyring's password, then end of input: it is created unlocked.
        keyring.stdin.write(b"keyring-of-the-test")
        keyring.stdin.close()

    def store(self, key, secret):
        """Stores a secret where the program's keychain library looks for it."""
        def stored():
            res = subprocess.run(["secret-tool", "store", "--label", "Veltra", "user", key, "server", "Veltra",
                                  "type", "plaintext"], input=secret.encode(), env=self._env(),
                                 capture_output=True, timeout=20)
            return res.returncode == 0
        WaitFor("the secret service to take the password", stored, 30, interval=0.5)


class Khal:
    """khal on a vdir that vdirsyncer keeps in step with the collection."""

    def __init__(self, root, url):
        self.root = root
        self.vdir = os.path.join(root, "calendars", "cal")
        os.makedirs(self.vdir)
        os.makedirs(os.path.join(root, "status"))
        self.vconfig = os.path.join(root, "vdirsyncer.conf")
        self.kconfig = os.path.join(root, "khal.conf")
        with open(self.vconfig, "w") as f:
            f.write(f'[general]\nstatus_path = "{root}/status/"\n\n'
                    '[pair cal]\na = "cal_local"\nb = "cal_remote"\ncollections = null\n'
                    'conflict_resolution = "b wins"\n\n'
                    f'[storage cal_local]\ntype = "filesystem"\npath = "{self.vdir}/"\nfileext = ".ics"\n\n'
                    f'[storage cal_remote]\ntype = "caldav"\nurl = "{url}"\n'
                    f'username = "{USER}"\npassword = "{PASSWORD}"\n')
        with open(self.kconfig, "w") as f:
            f.write(f"[calendars]\n[[cal]]\npath = {self.vdir}/\ntype = calendar\n\n"
                    "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                    "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                    "local_timezone = Asia/Tokyo\ndefault_timezone = Asia/Tokyo\n\n"
                    "[default]\ndefault_calendar = cal\n\n[sqlite]\n"
                    f"path = {root}/khal.db\n")

    def _env(self):
        return {"HOME": self.root, "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
                "XDG_DATA_HOME": os.path.join(self.root, "share"), "XDG_CACHE_HOME": os.path.join(self.root, "cache"),
                "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TZ": "Asia/Tokyo",
                "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TMPDIR": os.environ.get("TMPDIR", "/tmp")}

    def run(self, *argv, input=None):
        res = subprocess.run(argv, env=self._env(), capture_output=True, timeout=120,
                             input=input.encode() if input is not None else None)
        if res.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed ({res.returncode}):\n{res.stdout.decode(errors='replace')}"
                          f"{res.stderr.decode(errors='replace')}")
        return res.stdout.decode(errors="replace")

    def sync(self):
        self.run("vdirsyncer", "-c", self.vconfig, "discover", input="y\n" * 4)
        return self.run("vdirsyncer", "-c", self.vconfig, "sync")

    def new(self, *args):
        """`khal new` with the words a person would type; the new event's UID."""
        before = set(os.listdir(self.vdir))
        self.run("khal", "-c", self.kconfig, "new", "-a", "cal", *args)
        made = sorted(set(os.listdir(self.vdir)) - before)
        if len(made) != 1:
            raise Failure(f"khal new {args} made {made} in its calendar")
        return self.event(made[0])["UID"]

    def files(self):
        return {n: os.path.join(self.vdir, n) for n in sorted(os.listdir(self.vdir)) if n.endswith(".ics")}

    def event(self, name):
        import icalendar
        with open(os.path.join(self.vdir, name), "rb") as f:
            cal = icalendar.Calendar.from_ical(f.read())
        return next(c for c in cal.walk("VEVENT"))

    def list(self, first, last):
        """What khal shows from the first to the last day: {day: [(uid,
        start time, end time, title, description)]}, one row per event a day
        shows; all-day events have empty times."""
        out = self.run("khal", "-c", self.kconfig, "list", "-df", "\x1eDAY {date}\x1f",
                       "-f", "{uid}\x1d{start-time}\x1d{end-time}\x1d{title}\x1d{description}\x1f",
                       first.isoformat(), last.isoformat())
        days = {}
        current = None
        for record in out.split("\x1f"):
            record = record.strip("\n")
            if not record:
                continue
            if record.startswith("\x1eDAY "):
                current = datetime.date.fromisoformat(record[5:].strip())
                continue
            fields = record.split("\x1d")
            if current is None or len(fields) != 5:
                raise Failure(f"khal list printed what the test cannot read: {record!r}")
            days.setdefault(current, []).append(tuple(fields))
        return days

    def _collection(self):
        from khal.cli import build_collection
        from khal.settings import get_config
        return build_collection(get_config(self.kconfig), None)

    def _event(self, collection, uid):
        for event in collection.search(uid):
            if event.uid == uid:
                return event
        raise Failure(f"khal finds no event {uid}")

    def edit(self, uid, summary=None, description=None):
        """Edits an event through khal's own code, as its editor saves it."""
        with self._environment():
            collection = self._collection()
            event = self._event(collection, uid)
            if summary is not None:
                event.update_summary(summary)
            if description is not None:
                event.update_description(description)
            collection.update(event)

    def delete(self, uid):
        with self._environment():
            collection = self._collection()
            event = self._event(collection, uid)
            collection.delete(event.href, event.etag, event.calendar)

    @contextlib.contextmanager
    def _environment(self):
        saved = dict(os.environ)
        os.environ.update(self._env())
        try:
            yield
        finally:
            os.environ.clear()
            os.environ.update(saved)


class Phone:
    """python3-caldav, as a phone's calendar talks to the server."""

    def __init__(self, url):
        import caldav
        self.client = caldav.DAVClient(url, username=USER, password=PASSWORD)
        self.calendar = caldav.Calendar(client=self.client, url=url)

    def put(self, ics):
        return self.calendar.save_event(ics)

    def events(self):
        """{UID: icalendar VCALENDAR} of every event in the collection, as
        the phone reads it."""
        import icalendar
        out = {}
        for obj in self.calendar.events():
            cal = icalendar.Calendar.from_ical(obj.data)
            for ev in cal.walk("VEVENT"):
                out.setdefault(str(ev["UID"]), cal)
        return out

    def find(self, uid):
        return self.calendar.event_by_uid(uid)

    def replace(self, uid, ics):
        obj = self.find(uid)
        obj.data = ics
        obj.save()

    def delete(self, uid):
        self.find(uid).delete()


class VeltraSyncing:
    """The real program with a data folder whose settings point at the
    collection; each start syncs once, and a run ends once that sync is
    written down."""

    def __init__(self, session, program, out_dir, secrets, url, alarm_lead=10):
        self.session = session
        self.run = VeltraRun(session, program, out_dir)
        self.secrets = secrets
        self.url = url
        self.runs = 0
        os.makedirs(self.run.data, exist_ok=True)
        self.alarm_lead = alarm_lead
        self.days, self.yearly, self.holidays = [], [], []

    # -- the person's own schedules, as the program stores them ----------

    def day(self, date, text, mark=0, colour=-1):
        self.days.append((date, text, mark, colour))

    def every_year(self, month, day, text, mark=0, colour=-1):
        self.yearly.append((month, day, text, mark, colour))

    def holiday(self, date, value=True):
        self.holidays.append((date, value))

    def point_at(self, url):
        self.url = url

    def write_store(self, caldav=True):
        """Config.ini's schedule sections and the text files, in code page 932;
        without `caldav` the program does not sync."""
        ini = [f"[CalDav]\r\nAddress={self.url}\r\nUser={USER}\r\n"] if caldav else []
        months = {}
        for entry in self.days:
            months.setdefault(entry[0].replace(day=1), []).append(entry)
        ini.append(f"[Schedule]\r\nIsAlarm=1\r\nAlarmTime={self.alarm_lead}\r\nCount={len(months)}\r\n")
        for i, (month, entries) in enumerate(sorted(months.items())):
            ini.append(f"[Schedule{i}]\r\nMonth={month:%Y/%m/%d}\r\nDateCount={len(entries)}\r\n")
            for k, (date, text, mark, colour) in enumerate(entries):
                ini.append(f"Date{k}={date:%Y/%m/%d}\r\nMarkNo{k}={mark}\r\nDayBackColor{k}={colour}\r\n")
                self._text(os.path.join("Schedule", f"{date:%Y_%m_%d}.txt"), text)
        ini.append(f"[AllwaysSchedule]\r\nCount={len(self.yearly)}\r\n")
        for i, (month, day, text, mark, colour) in enumerate(self.yearly):
            ini.append(f"[AllwaysSchedule{i}]\r\nMonth={month}\r\nDay={day}\r\nMarkNo={mark}\r\n"
                       f"DayBackColor={colour}\r\n")
            self._text(os.path.join("AllwaysSchedule", f"{month}_{day}.txt"), text)
        hmonths = {}
        for date, value in self.holidays:
            hmonths.setdefault(date.replace(day=1), []).append((date, value))
        ini.append(f"[PersonalHolidayValue]\r\nCount={len(hmonths)}\r\n")
        for i, (month, entries) in enumerate(sorted(hmonths.items())):
            ini.append(f"[PerSonalHolidayValue{i}]\r\nMonth={month:%Y/%m/%d}\r\n"
                       f"[PersonalHolidayValue{i}]\r\nDateCount={len(entries)}\r\n")
            for k, (date, value) in enumerate(entries):
                ini.append(f"Date{k}={date:%Y/%m/%d}\r\nValue{k}={int(value)}\r\n")
        with open(os.path.join(self.run.data, "Config.ini"), "wb") as f:
            f.write("".join(ini).encode("cp932"))

    def edit_day(self, date, text):
        """Changes a day's text between two runs, as a save does: the file
        holds the text, or is gone when the text is."""
        path = os.path.join(self.run.data, "Schedule", f"{date:%Y_%m_%d}.txt")
        if os.path.exists(path):
            os.remove(path)
        self._text(os.path.join("Schedule", f"{date:%Y_%m_%d}.txt"), text)

    def _text(self, relative, text):
        if not text:
            return
        path = os.path.join(self.run.data, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write("".join(line + "\r\n" for line in text.splitlines()).encode("cp932"))

    def state_file(self):
        return os.path.join(self.run.data, "CalDavSync.txt")

    # -- runs ---------------------------------------------------------------

    def start(self, name):
        return self.run.start(name, dict(self.secrets.env(), VELTRA_NO_MODAL="1"))

    def sync(self, what="a sync"):
        """Starts the program, waits for its sync at start to be written
        down, and ends it; the text it told the person (its log)."""
        self.runs += 1
        name = f"veltra-sync-{self.runs}"
        path = self.state_file()
        before = os.stat(path).st_mtime_ns if os.path.exists(path) else 0
        proc = self.start(name)

        def synced():
            if proc.poll() is not None:
                raise Failure(f"Veltra ended with {proc.returncode} during {what}:\n{LogTail(self.session, name)}")
            return os.path.exists(path) and os.stat(path).st_mtime_ns != before

        try:
            WaitFor(f"Veltra to finish {what}", synced, SYNC_TIMEOUT, interval=0.2)
            # A sync may write its state more than once; it has ended when
            # neither the state nor the server has moved for a while.
            WaitFor(f"Veltra and the server to fall quiet after {what}", self._quiet(proc, name), SYNC_TIMEOUT,
                    interval=0.2)
        except Failure as err:
            raise Failure(f"{err}; its output:\n{LogTail(self.session, name)}") from None
        rc = self.session.stop(proc, timeout=60)
        if rc != 0:
            raise Failure(f"Veltra ended with {rc} after SIGTERM, after {what}:\n{LogTail(self.session, name)}")
        with open(os.path.join(self.session.log_dir, f"{name}.log"), "rb") as f:
            return f.read().decode(errors="replace")

    def _quiet(self, proc, name, seconds=2.0):
        watched = [self.state_file(), os.path.join(self.session.log_dir, "radicale.log")]
        last = {}
        since = [time.monotonic()]

        def probe():
            if proc.poll() is not None:
                raise Failure(f"Veltra ended with {proc.returncode}:\n{LogTail(self.session, name)}")
            now = {p: os.stat(p).st_mtime_ns if os.path.exists(p) else 0 for p in watched}
            if now != last:
                last.clear()
                last.update(now)
                since[0] = time.monotonic()
            return time.monotonic() - since[0] >= seconds
        return probe

    # -- what the program keeps ---------------------------------------------

    def day_text(self, date):
        path = os.path.join(self.run.data, "Schedule", f"{date:%Y_%m_%d}.txt")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            data = f.read()
        for bom, codec in ((b"\xef\xbb\xbf", "utf-8"), (b"\xff\xfe", "utf-16-le"), (b"\xfe\xff", "utf-16-be")):
            if data.startswith(bom):
                return data[len(bom):].decode(codec)
        return data.decode("cp932", errors="replace")

    def kept(self, uid):
        """The texts the events store of the data folder keeps that hold
        the UID, unfolded; empty when it keeps none."""
        out = []
        for root, _, files in os.walk(os.path.join(self.run.data, "Events")):
            for name in files:
                with open(os.path.join(root, name), "rb") as f:
                    text = f.read().decode("utf-8", errors="replace")
                text = re.sub(r"\r?\n[ \t]", "", text)
                if re.search(rf"^UID:{re.escape(uid)}\r?$", text, re.M):
                    out.append(text)
        return out

    def shown_days(self):
        """Every day text the program keeps: {date: text}."""
        folder = os.path.join(self.run.data, "Schedule")
        out = {}
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            try:
                date = datetime.datetime.strptime(name, "%Y_%m_%d.txt").date()
            except ValueError:
                continue
            out[date] = self.day_text(date)
        return out


class Shown:
    """What Veltra shows on days, read from outside: the day texts it keeps
    and the events `veltra-cal --events` lists for the days."""

    def __init__(self, veltra, cal):
        self.veltra = veltra
        self.cal = cal

    def listed(self, first, last):
        """{day: [(start "HH:MM" or "", title)]} of the events `veltra-cal`
        lists, or None when it lists none."""
        res = subprocess.run([self.cal, "--events", Day(first), Day(last)], env=self.veltra.run.env(),
                             capture_output=True, timeout=120)
        if res.returncode != 0:
            return None
        out = {}
        for line in res.stdout.decode(errors="replace").splitlines():
            parts = line.split("\t")
            if len(parts) < 3:
                continue
            day = datetime.date.fromisoformat(parts[0])
            out.setdefault(day, []).append((parts[1], parts[2]))
        return out

    def events(self, first, last):
        """{day: [(start, title)]}: the events listed, and the day texts'
        lines that start with a time, as the alarms read them."""
        out = self.listed(first, last) or {}
        for day, text in self.veltra.shown_days().items():
            for line in (text or "").splitlines() if first <= day <= last else []:
                m = re.match(r"^\[(\d\d:\d\d)\]\s*(.*)$", line)
                if m:
                    out.setdefault(day, []).append((m.group(1), m.group(2)))
        return out

    def lines(self, first, last):
        """{day: [line]}: each day's text lines, then one "HH:MM title" (or
        "title") per event on it."""
        out = {}
        for day, text in self.veltra.shown_days().items():
            if first <= day <= last and text:
                out.setdefault(day, []).extend(text.splitlines())
        for day, rows in (self.listed(first, last) or {}).items():
            out.setdefault(day, []).extend(f"{t} {title}".strip() for t, title in rows)
        return out

    def days_of(self, title, first, last):
        """{day: how many times a line naming the title shows}."""
        out = {}
        for day, lines in self.lines(first, last).items():
            n = sum(title in line for line in lines)
            if n:
                out[day] = n
        return out


def Peers(session, program, out_dir, alarm_lead=10):
    """Starts the server and the secret service; the server, khal, the phone
    and a Veltra whose settings point at the collection."""
    root = session.tmp
    server = Radicale(session, os.path.join(root, "radicale"))
    server.start()
    secrets = SecretService(session, os.path.join(root, "secrets"))
    secrets.start()
    # The key the program asks its secret store for: user and address.
    secrets.store(f"CalDAV {USER} {server.url}", PASSWORD)
    khal = Khal(os.path.join(root, "khal"), server.url)
    phone = Phone(server.url)
    veltra = VeltraSyncing(session, program, out_dir, secrets, server.url, alarm_lead)
    Say(f"Radicale at {server.url}, khal in {khal.root}, the secret service on {secrets.address}")
    return server, khal, phone, veltra


class FaultyFront:
    """A front for the server on a port of its own that passes requests on,
    with one fault: "trickle" answers every request one byte every 20 s,
    "elsewhere" lists one more resource on another host (in the listing and
    in the changes since a sync token), "refuse" answers every upload 412."""

    ELSEWHERE = "http://elsewhere.example/alice/cal/far-away.ics"

    def __init__(self, server, fault, host="127.0.0.1"):
        import http.server
        import threading
        import urllib.request
        front = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def _pass_on(self):
                body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
                front.seen.append(self.command)
                front.headers_seen.extend(self.headers.keys())
                if fault == "trickle":
                    self.send_response(207)
                    self.send_header("Content-Type", "application/xml")
                    self.send_header("Content-Length", "100000")
                    self.end_headers()
                    try:
                        while not front.closing:
                            self.wfile.write(b" ")
                            self.wfile.flush()
                            for _ in range(200):
                                if front.closing:
                                    break
                                time.sleep(0.1)
                    except OSError:
                        pass
                    self.close_connection = True
                    return
                if fault == "refuse" and self.command in ("PUT", "DELETE"):
                    self.send_response(412)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                request = urllib.request.Request(f"http://127.0.0.1:{server.port}{self.path}", data=body or None,
                                                 method=self.command)
                # Answers come back uncompressed, so that a fault can be written into them.
                for k, v in self.headers.items():
                    if k.lower() not in ("host", "content-length", "connection", "accept-encoding"):
                        request.add_header(k, v)
                try:
                    answer = urllib.request.urlopen(request, timeout=60)
                except urllib.error.HTTPError as err:
                    answer = err
                data = answer.read()
                listing = self.command == "PROPFIND" or (self.command == "REPORT" and b"sync-collection" in body)
                if fault == "elsewhere" and answer.status == 207 and listing:
                    data = front.with_elsewhere(data)
                self.send_response(answer.status)
                for k, v in answer.headers.items():
                    if k.lower() not in ("content-length", "transfer-encoding", "connection"):
                        self.send_header(k, v)
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)

            do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = do_OPTIONS = do_HEAD = _pass_on

        self.seen = []
        self.headers_seen = []
        self.closing = False
        self.host = host
        self.httpd = http.server.ThreadingHTTPServer((host, 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def with_elsewhere(self, data):
        """The multistatus answer with one more member, first among them,
        in the answer's own namespace prefix."""
        m = re.search(rb"<(\w+:)?multistatus\b[^>]*>", data)
        if not m:
            return data
        p = (m.group(1) or b"").decode()
        member = (f"<{p}response><{p}href>{self.ELSEWHERE}</{p}href><{p}propstat><{p}prop>"
                  f'<{p}getetag>"far"</{p}getetag><{p}resourcetype/></{p}prop>'
                  f"<{p}status>HTTP/1.1 200 OK</{p}status></{p}propstat></{p}response>").encode()
        return data[:m.end()] + member + data[m.end():]

    @property
    def url(self):
        return f"http://{self.host}:{self.port}/{USER}/cal/"

    def close(self):
        self.closing = True
        self.httpd.shutdown()
        self.httpd.server_close()
