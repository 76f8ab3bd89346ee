"""A photo-like wallpaper on the root window of a private X desktop: a
colourful fractal with fine noise, set as the root's background pixmap and
announced in _XROOTPMAP_ID and _XSETROOT_ID, where a compositor looks for the
desktop's picture. Uses libX11 through ctypes and ImageMagick for the picture.
"""

import ctypes
import ctypes.util
import os
import subprocess

ZPixmap = 2
PropModeReplace = 0
RetainPermanent = 1
XA_PIXMAP = 20


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("funcs", ctypes.c_void_p * 6)]


def MakePicture(path, width, height, seed=7):
    """A fractal of strong colours with one-pixel noise over it, as busy as
    a photograph of foliage; the same picture for the same seed."""
    subprocess.run(["convert", "-size", f"{width}x{height}", "-seed", str(seed), "plasma:fractal",
                    "-attenuate", "0.6", "+noise", "Uniform", "-modulate", "100,160", path], check=True)


def Rgb(path, width, height):
    raw = subprocess.run(["convert", path, "-resize", f"{width}x{height}!", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    if len(raw) != width * height * 3:
        raise RuntimeError(f"{path}: expected {width * height * 3} bytes, got {len(raw)}")
    return raw


def SetRootPicture(display, path, width, height):
    """Makes the picture at `path` the root window's background on `display`."""
    rgb = Rgb(path, width, height)
    # 24-bit TrueColor of Xvfb: 32 bits a pixel, blue first.
    bgrx = bytearray(width * height * 4)
    bgrx[0::4] = rgb[2::3]
    bgrx[1::4] = rgb[1::3]
    bgrx[2::4] = rgb[0::3]

    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    vp, ul, ci, cu = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
    x11.XOpenDisplay.restype = vp
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ul
    x11.XDefaultRootWindow.argtypes = [vp]
    x11.XDefaultScreen.argtypes = [vp]
    x11.XDefaultVisual.restype = vp
    x11.XDefaultVisual.argtypes = [vp, ci]
    x11.XDefaultGC.restype = vp
    x11.XDefaultGC.argtypes = [vp, ci]
    x11.XCreatePixmap.restype = ul
    x11.XCreatePixmap.argtypes = [vp, ul, cu, cu, cu]
    x11.XCreateImage.restype = ctypes.POINTER(XImage)
    x11.XCreateImage.argtypes = [vp, vp, cu, ci, ci, ctypes.c_char_p, cu, cu, ci, ci]
    x11.XPutImage.argtypes = [vp, ul, vp, ctypes.POINTER(XImage), ci, ci, ci, ci, cu, cu]
    x11.XSetWindowBackgroundPixmap.argtypes = [vp, ul, ul]
    x11.XInternAtom.restype = ul
    x11.XInternAtom.argtypes = [vp, ctypes.c_char_p, ci]
    x11.XChangeProperty.argtypes = [vp, ul, ul, ul, ci, ci, ctypes.c_void_p, ci]
    x11.XClearWindow.argtypes = [vp, ul]
    x11.XSetCloseDownMode.argtypes = [vp, ci]
    x11.XCloseDisplay.argtypes = [vp]

    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError(f"cannot open display {display}")
    try:
        screen = x11.XDefaultScreen(dpy)
        root = x11.XDefaultRootWindow(dpy)
        pixmap = x11.XCreatePixmap(dpy, root, width, height, 24)
        buf = ctypes.create_string_buffer(bytes(bgrx), len(bgrx))
        image = x11.XCreateImage(dpy, x11.XDefaultVisual(dpy, screen), 24, ZPixmap, 0, buf, width, height, 32, 0)
        x11.XPutImage(dpy, pixmap, x11.XDefaultGC(dpy, screen), image, 0, 0, 0, 0, width, height)
        # The image's data is Python's; Xlib must not free it.
        image.contents.data = None
        x11.XSetWindowBackgroundPixmap(dpy, root, pixmap)
        value = ctypes.c_ulong(pixmap)
        for name in (b"_XROOTPMAP_ID", b"_XSETROOT_ID"):
            x11.XChangeProperty(dpy, root, x11.XInternAtom(dpy, name, 0), XA_PIXMAP, 32, PropModeReplace,
                                ctypes.byref(value), 1)
        x11.XClearWindow(dpy, root)
        # The pixmap outlives this connection, as a wallpaper setter's does.
        x11.XSetCloseDownMode(dpy, RetainPermanent)
    finally:
        x11.XCloseDisplay(dpy)
