#!/usr/bin/env python3
"""A stand-in for a file manager's desktop: one full-screen window of the
desktop type, mapped until this process is ended, as desktop-icon programs
keep one. Uses libX11 through ctypes, so only the standard library is needed.

    desktop_window.py "Stand-in desktop"
"""

import ctypes
import ctypes.util
import signal
import sys
import time

PROP_MODE_REPLACE = 0
XA_ATOM = 4
XA_CARDINAL = 6


def main():
    title = sys.argv[1].encode() if len(sys.argv) > 1 else b"Stand-in desktop"
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                        ctypes.c_ulong]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
    x11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
    x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]

    dpy = x11.XOpenDisplay(None)
    if not dpy:
        sys.exit("no X display")
    width, height = x11.XDisplayWidth(dpy, 0), x11.XDisplayHeight(dpy, 0)
    # A dark green that no calendar colour is near.
    win = x11.XCreateSimpleWindow(dpy, x11.XDefaultRootWindow(dpy), 0, 0, width, height, 0, 0, 0x204020)
    x11.XStoreName(dpy, win, title)
    kind = ctypes.c_ulong(x11.XInternAtom(dpy, b"_NET_WM_WINDOW_TYPE_DESKTOP", 0))
    x11.XChangeProperty(dpy, win, x11.XInternAtom(dpy, b"_NET_WM_WINDOW_TYPE", 0), XA_ATOM, 32,
                        PROP_MODE_REPLACE, ctypes.byref(kind), 1)
    every = ctypes.c_ulong(0xFFFFFFFF)
    x11.XChangeProperty(dpy, win, x11.XInternAtom(dpy, b"_NET_WM_DESKTOP", 0), XA_CARDINAL, 32,
                        PROP_MODE_REPLACE, ctypes.byref(every), 1)
    x11.XMapWindow(dpy, win)
    x11.XFlush(dpy)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        time.sleep(1)


if __name__ == "__main__":
    main()
