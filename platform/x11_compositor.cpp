#include "platform/x11_compositor.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

#include <cstdio>

namespace veltra {

bool X11CompositorActive()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *dpy = x11 ? x11->display() : nullptr;
    if (!dpy)
        return false;
    // A compositing manager owns this selection for as long as it runs.
    char name[32];
    std::snprintf(name, sizeof name, "_NET_WM_CM_S%d", DefaultScreen(dpy));
    const Atom selection = XInternAtom(dpy, name, False);
    return selection != None && XGetSelectionOwner(dpy, selection) != None;
}

} // namespace veltra
