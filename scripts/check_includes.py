#!/usr/bin/env python3
"""Fails on any #include "folder/..." that runs against the layers.

A folder may include its own headers and those of folders on a lower layer;
never a higher one, never a sideways neighbour. Some headers are further kept
to the places named for them: the settings object is reached only where the
program is put together, everything else reads the settings store. Tests,
benchmarks and fuzz targets stand outside the layers and may include anything.
"""
import argparse
import pathlib
import re
import sys

LAYERS = {
    "almanac": 1,
    "platform": 1,
    "model": 2,
    "rules": 3,
    "settings": 3,
    "calendar_window": 4,
    "schedules": 4,
    "weather_speech": 4,
    "about": 4,
    "settings_dialog": 4,
    "app": 5,
    "tools": 5,
}
# Header -> the folders (ending in "/") and files that alone may include it.
KEPT_TO = {
    "settings_dialog/config_form.h": ("settings_dialog/", "app/main.cpp", "app/program_start.h",
                                      "app/program_start.cpp"),
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"(([a-z_]+)/[^"]+)"', re.MULTILINE)
SOURCES = ("*.h", "*.hpp", "*.c", "*.cpp")


def violations(root: pathlib.Path):
    for folder, layer in sorted(LAYERS.items()):
        base = root / folder
        if not base.is_dir():
            continue
        for pattern in SOURCES:
            for path in sorted(base.rglob(pattern)):
                text = path.read_text(encoding="utf-8", errors="replace")
                name = path.relative_to(root).as_posix()
                for match in INCLUDE.finditer(text):
                    header, target = match.group(1), match.group(2)
                    allowed = KEPT_TO.get(header)
                    if allowed and not any(name == a or (a.endswith("/") and name.startswith(a)) for a in allowed):
                        line = text.count("\n", 0, match.start()) + 1
                        yield f"{name}:{line}: {header} is included only by {', '.join(allowed)}"
                        continue
                    if target == folder or target not in LAYERS:
                        continue
                    if LAYERS[target] < layer:
                        continue
                    line = text.count("\n", 0, match.start()) + 1
                    kind = "upward" if LAYERS[target] > layer else "sideways"
                    yield f"{path.relative_to(root)}:{line}: {kind} include of {target}/ " \
                          f"(layer {LAYERS[target]}) from {folder}/ (layer {layer})"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    args = parser.parse_args()
    found = list(violations(args.root))
    for v in found:
        print(v)
    if found:
        print(f"{len(found)} include(s) against the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
