#!/usr/bin/env python3
"""The layer check itself: quiet on a tree that keeps the layers, loud on a
planted upward and a planted sideways include."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(sys.argv[1])


def run(files):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, str(CHECK), "--root", str(root)], capture_output=True, text=True)
        return done.returncode, done.stdout


clean = {
    "platform/clock.h": '#include "platform/date_time.h"\n',
    "settings/ini_file.cpp": '#include "settings/ini_file.h"\n#include "platform/cp932.h"\n',
    "schedules/store.cpp": '#include "settings/ini_file.h"\n#include <vector>\n',
    "app/main.cpp": '#include "schedules/store.h"\n#include "about/version_form.h"\n',
    "app/program_start.h": '#include "settings_dialog/config_form.h"\n',
    "settings_dialog/months_tab.cpp": '#include "settings_dialog/config_form.h"\n',
    "tests/x_test.cpp": '#include "app/main_form.h"\n',
}
code, out = run(clean)
assert code == 0, out

code, out = run({**clean, "platform/bad.cpp": '#include "platform/a.h"\n  #include "app/main_form.h"\n'})
assert code == 1 and "platform/bad.cpp:2: upward include of app/" in out, out

code, out = run({**clean, "schedules/bad.h": '#include "calendar_window/month_window.h"\n'})
assert code == 1 and "schedules/bad.h:1: sideways include of calendar_window/" in out, out

code, out = run({**clean, "rules/bad.cpp": '#include "settings/ini_file.h"\n'})
assert code == 1 and "sideways" in out, out
# The settings object only where the program is put together.
code, out = run({**clean, "app/main_form.cpp": '#include "settings_dialog/config_form.h"\n'})
assert code == 1 and "app/main_form.cpp:1: settings_dialog/config_form.h is included only by" in out, out

print("ok")
