#include "platform/x11_desktop.h"

#include <QGuiApplication>
#include <QSet>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <vector>

namespace veltra {
namespace {

Display *XDisplay()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

void SendNetWmState(Display *dpy, Window w, const char *first, const char *second)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1; // add
    ev.xclient.data.l[1] = static_cast<long>(XInternAtom(dpy, first, False));
    ev.xclient.data.l[2] = second ? static_cast<long>(XInternAtom(dpy, second, False)) : 0;
    ev.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(dpy, DefaultRootWindow(dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

} // namespace

bool X11Available()
{
    return XDisplay() != nullptr;
}

TNativeWindow NativeWindowOf(QWidget *window)
{
    if (!window || !window->windowHandle())
        return 0;
    return static_cast<TNativeWindow>(window->winId());
}

void X11PrepareDesktopWindow(QWidget *window)
{
    Display *dpy = XDisplay();
    if (!dpy || !window || window->isVisible())
        return;
    const Window w = static_cast<Window>(window->winId());
    Atom states[3] = {XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False),
                      XInternAtom(dpy, "_NET_WM_STATE_SKIP_PAGER", False),
                      XInternAtom(dpy, "_NET_WM_STATE_BELOW", False)};
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
                    reinterpret_cast<unsigned char *>(states), 3);
    XFlush(dpy);
}

void X11MarkDesktopWindow(QWidget *window)
{
    Display *dpy = XDisplay();
    const TNativeWindow w = NativeWindowOf(window);
    if (!dpy || !w)
        return;
    SendNetWmState(dpy, w, "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER");
    SendNetWmState(dpy, w, "_NET_WM_STATE_BELOW", nullptr);
    XFlush(dpy);
}

namespace {

// Beneath in the window manager's stacking list, with only this program's
// windows in between; unknown (no list) is false.
bool ListedBeneath(Display *dpy, Window window, Window sibling)
{
    static const Atom stacking = XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), stacking, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) != Success)
        return false;
    bool beneath = false;
    if (data && type == XA_WINDOW && format == 32) {
        QSet<TNativeWindow> own;
        for (QWindow *w : QGuiApplication::topLevelWindows())
            if (w->handle())
                own.insert(static_cast<TNativeWindow>(w->winId()));
        const auto *list = reinterpret_cast<const unsigned long *>(data);
        const std::vector<TNativeWindow> order(list, list + count);
        beneath = StackedBeneath(order, window, sibling, [&](TNativeWindow w) { return own.contains(w); });
    }
    if (data)
        XFree(data);
    return beneath;
}

} // namespace

void TX11WindowStack::StackBelow(TNativeWindow window, TNativeWindow sibling)
{
    Display *dpy = XDisplay();
    if (!dpy || !window || !sibling)
        return;
    // The clock restacks every second: asking again when the order is already
    // right costs the window manager and the compositor a repaint each time.
    if (ListedBeneath(dpy, static_cast<Window>(window), static_cast<Window>(sibling)))
        return;
    // With a reparenting window manager the two clients are not siblings;
    // XReconfigureWMWindow then asks the manager through the root window, as
    // the ICCCM wants, instead of failing with BadMatch.
    XWindowChanges changes{};
    changes.sibling = sibling;
    changes.stack_mode = Below;
    XReconfigureWMWindow(dpy, window, DefaultScreen(dpy), CWSibling | CWStackMode, &changes);
    XFlush(dpy);
}

void TX11WindowStack::MoveToBottom(TNativeWindow window)
{
    Display *dpy = XDisplay();
    if (!dpy || !window)
        return;
    XLowerWindow(dpy, window);
    XFlush(dpy);
}

bool TX11KeyState::IsKeyDown(TKey key) const
{
    Display *dpy = XDisplay();
    if (!dpy)
        return false;
    char keys[32] = {};
    XQueryKeymap(dpy, keys);
    auto down = [&](KeySym sym) {
        const KeyCode code = XKeysymToKeycode(dpy, sym);
        return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
    };
    switch (key) {
    case TKey::X:
        return down(XK_x);
    case TKey::Y:
        return down(XK_y);
    case TKey::Shift:
        return down(XK_Shift_L) || down(XK_Shift_R);
    }
    return false;
}

} // namespace veltra
