"""A private X desktop for driving the real program: Xvfb, openbox, xcompmgr.

Everything started here is started by pid and stopped by pid in close(),
also when a check fails half way, so a failed run leaves no server behind.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time


_PR_SET_PDEATHSIG = 1


def _DieWithParent():
    # If the driver itself is killed (a test timeout), the X server and the
    # program go with it instead of lingering on the machine.
    try:
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)
    except Exception:
        pass


class Failure(Exception):
    """A check failed; the message says what was expected and what was seen."""


def WaitFor(what, probe, timeout, interval=0.1):
    """Polls probe() until it returns something true; the sanitized build is
    several times slower than a normal one, so callers pass generous limits."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() >= deadline:
            raise Failure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


class XSession:
    def __init__(self, width=1600, height=1000, log_dir=None):
        self.width = width
        self.height = height
        self.procs = []  # (name, Popen), stopped in reverse order
        self.tmp = tempfile.mkdtemp(prefix="veltra-x-")
        self.log_dir = log_dir or self.tmp
        self.display = None

    # -- processes --------------------------------------------------------

    def _log(self, name):
        return open(os.path.join(self.log_dir, f"{name}.log"), "wb")

    def spawn(self, name, argv, env=None, **kw):
        log = self._log(name)
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                env=env if env is not None else self.env(), preexec_fn=_DieWithParent, **kw)
        log.close()
        self.procs.append((name, proc))
        return proc

    def stop(self, proc, timeout=10):
        if proc.poll() is not None:
            return proc.returncode
        proc.send_signal(signal.SIGTERM)
        try:
            return proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            return proc.wait(5)

    def close(self):
        for _, proc in reversed(self.procs):
            try:
                self.stop(proc)
            except Exception:
                pass
        self.procs.clear()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- environment ------------------------------------------------------

    def env(self, extra=None):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "DBUS_", "WAYLAND_", "QT_QPA"))}
        env["DISPLAY"] = self.display or ""
        env.update(extra or {})
        return env

    def x(self, *argv, check=True, timeout=30, again_on=None):
        """Runs an X client tool on this display and returns its stdout;
        a failure whose message matches `again_on` runs it again, up to five
        times in all."""
        for attempt in range(5):
            res = subprocess.run(argv, env=self.env(), capture_output=True, timeout=timeout)
            err = res.stderr.decode(errors="replace")
            if res.returncode == 0 or not again_on or not re.search(again_on, err) or attempt == 4:
                break
            time.sleep(0.1)
        if check and res.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed ({res.returncode}): {err.strip()}")
        return res.stdout.decode(errors="replace")

    # -- the desktop ------------------------------------------------------

    def start(self, compositor=True, desktop=None):
        """`desktop(session)` dresses the root window before the compositor
        starts, which reads the desktop's picture only then."""
        self._start_server()
        # Without edge resistance a dragged window follows the pointer
        # exactly; with it, a window at the screen's edge sticks there for
        # the first 20 pixels.
        rc = os.path.join(self.tmp, "openbox-rc.xml")
        with open(rc, "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                    '<openbox_config xmlns="http://openbox.org/3.4/rc">\n'
                    '  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>\n'
                    '</openbox_config>\n')
        self.spawn("openbox", ["openbox", "--sm-disable", "--config-file", rc], env=self.env({"HOME": self.tmp}))
        WaitFor("openbox to manage the screen",
                lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.x("xprop", "-root", check=False)
                and "_NET_WORKAREA" in self.x("xprop", "-root", "_NET_WORKAREA", check=False)
                and "not found" not in self.x("xprop", "-root", "_NET_WORKAREA", check=False), 30)
        if desktop:
            desktop(self)
        if compositor:
            xcomp = self.spawn("xcompmgr", ["xcompmgr"])
            # xcompmgr has no readiness signal; give it a moment to take the
            # selection and make sure it did not die (no Composite, say).
            time.sleep(0.5)
            if xcomp.poll() is not None:
                raise Failure(f"xcompmgr ended at once with {xcomp.returncode}")

    def _start_server(self):
        read_fd, write_fd = os.pipe()
        try:
            self.spawn("Xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-br",
                                "+extension", "Composite", "-noreset"],
                       env=dict(os.environ), pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = -1
            data = b""
            deadline = time.monotonic() + 30
            while not data.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_fd], [], [], left)[0]:
                    raise Failure("Xvfb did not report a display number within 30 s")
                chunk = os.read(read_fd, 64)
                if not chunk:
                    raise Failure("Xvfb ended before reporting a display number")
                data += chunk
            self.display = ":" + data.decode().strip()
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)

    # -- looking at the screen --------------------------------------------

    def work_area(self):
        out = self.x("xprop", "-root", "_NET_WORKAREA")
        nums = [int(v) for v in re.findall(r"-?\d+", out.split("=", 1)[1])]
        return tuple(nums[:4])

    def geometry(self, wid):
        """Outer rectangle (x, y, w, h) on the screen, or None once the window is gone."""
        out = self.x("xwininfo", "-id", str(wid), check=False)
        vals = {}
        for key, name in (("Absolute upper-left X", "x"), ("Absolute upper-left Y", "y"),
                          ("Width", "w"), ("Height", "h"), ("Map State", "map")):
            m = re.search(rf"^\s*{key}:\s*(\S+)", out, re.M)
            if not m:
                return None
            vals[name] = m.group(1)
        return (int(vals["x"]), int(vals["y"]), int(vals["w"]), int(vals["h"]), vals["map"])

    def windows_of(self, pid):
        """Visible top-level windows that carry the process's _NET_WM_PID."""
        out = self.x("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False)
        return [int(w) for w in out.split()]

    def title(self, wid):
        return self.x("xdotool", "getwindowname", str(wid), check=False).strip()

    def stacking(self):
        """Top-level windows bottom to top, each as (id, ids of its subtree),
        so that a client reparented into a frame and an unmanaged window are
        found alike."""
        # The tree is read window by window: one that goes away meanwhile (a
        # tooltip, a menu) fails the whole listing, which is then read again.
        out = self.x("xwininfo", "-root", "-tree", again_on=r"Bad (Window|Drawable)")
        levels = []
        for line in out.splitlines():
            m = re.match(r"^(\s*)(0x[0-9a-f]+)", line)
            if m:
                levels.append((len(m.group(1)), int(m.group(2), 16)))
        if not levels:
            return []
        top_indent = min(ind for ind, _ in levels)
        groups = []
        for ind, wid in levels:
            if ind == top_indent:
                groups.append((wid, {wid}))
            elif groups:
                groups[-1][1].add(wid)
        # xwininfo lists the children of the root from the top of the stack down.
        groups.reverse()
        return groups

    def visible_stacking(self):
        """Like stacking(), without the top-level windows that are not mapped."""
        return [(top, ids) for top, ids in self.stacking()
                if (g := self.geometry(top)) is not None and g[4] == "IsViewable"]

    def stack_index(self, wid, groups=None):
        for i, (_, ids) in enumerate(groups if groups is not None else self.stacking()):
            if wid in ids:
                return i
        return None

    def screenshot(self, path):
        self.x("import", "-window", "root", "-depth", "8", path, timeout=60)
        return Image.Load(path)


class Image:
    """Screen pixels as RGB triples, read through ImageMagick so that only the
    standard library is needed here."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    @classmethod
    def Load(cls, path):
        ident = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, check=True)
        width, height = (int(v) for v in ident.stdout.split()[:2])
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        if len(raw) != width * height * 3:
            raise Failure(f"{path}: expected {width * height * 3} bytes of pixels, got {len(raw)}")
        return cls(width, height, raw)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def pixels(self, x0, y0, x1, y1):
        """Pixels of the rectangle, right and bottom edges exclusive, clipped to the image."""
        x0, y0 = max(0, x0), max(0, y0)
        x1, y1 = min(self.width, x1), min(self.height, y1)
        for y in range(y0, y1):
            row = self.data[(y * self.width + x0) * 3:(y * self.width + x1) * 3]
            for i in range(0, len(row), 3):
                yield (row[i], row[i + 1], row[i + 2])


def Near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def Rgb(colour):
    """A stored 0x00BBGGRR colour as an (r, g, b) triple."""
    return (colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)
