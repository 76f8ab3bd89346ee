#include "platform/x11_desktop.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace veltra {
namespace {

int IgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

Display *XDisplay()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

void SendNetWmState(Display *dpy, Window w, const char *first, const char *second, bool add = true)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = add ? 1 : 0;
    ev.xclient.data.l[1] = static_cast<long>(XInternAtom(dpy, first, False));
    ev.xclient.data.l[2] = second ? static_cast<long>(XInternAtom(dpy, second, False)) : 0;
    ev.xclient.data.l[3] = 1; // from a normal application
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

std::vector<unsigned long> ListProperty(Display *dpy, Window w, const char *name, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 4096, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data && actual == type && format == 32) {
        const auto *list = reinterpret_cast<const unsigned long *>(data);
        values.assign(list, list + count);
    }
    if (data)
        XFree(data);
    return values;
}

// Adds the atoms a property lacks, so that hiding and showing a window again
// does not pile up copies; `first` puts them in front, where a window
// manager looks for the type it knows.
void AddAtoms(Display *dpy, Window w, const char *property, std::initializer_list<const char *> names, bool first)
{
    const auto present = ListProperty(dpy, w, property, XA_ATOM);
    std::vector<Atom> missing;
    for (const char *name : names) {
        const Atom a = XInternAtom(dpy, name, False);
        if (std::find(present.begin(), present.end(), a) == present.end())
            missing.push_back(a);
    }
    if (!missing.empty())
        XChangeProperty(dpy, w, XInternAtom(dpy, property, False), XA_ATOM, 32,
                        first ? PropModePrepend : PropModeAppend, reinterpret_cast<unsigned char *>(missing.data()),
                        static_cast<int>(missing.size()));
}

} // namespace

namespace {

// A tray announces itself with a MANAGER message on the root window.
class TTrayManagerWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    TTrayManagerWatch(QObject *owner, Display *dpy, std::function<void()> onTray)
        : QObject(owner), FOnTray(std::move(onTray))
    {
        FManager = XInternAtom(dpy, "MANAGER", False);
        FTraySelection = XInternAtom(dpy, ("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(dpy))).c_str(), False);
        // The message goes to those listening for the root window's structure.
        XWindowAttributes attributes{};
        XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &attributes);
        if (!(attributes.your_event_mask & StructureNotifyMask))
            XSelectInput(dpy, DefaultRootWindow(dpy), attributes.your_event_mask | StructureNotifyMask);
        qApp->installNativeEventFilter(this);
    }
    ~TTrayManagerWatch() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *e = static_cast<const xcb_client_message_event_t *>(message);
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && e->type == FManager && e->format == 32 &&
            e->data.data32[1] == FTraySelection)
            // After the toolkit has seen the message too.
            QMetaObject::invokeMethod(
                this, [this] { FOnTray(); }, Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void()> FOnTray;
    Atom FManager = 0;
    Atom FTraySelection = 0;
};

} // namespace

bool X11WatchTrayManager(QObject *owner, std::function<void()> onTray)
{
    Display *dpy = XDisplay();
    if (!dpy)
        return false;
    new TTrayManagerWatch(owner, dpy, std::move(onTray));
    return true;
}

namespace {

class TActiveWindowWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    TActiveWindowWatch(QObject *owner, Display *dpy, std::function<void()> onForeign)
        : QObject(owner), FDisplay(dpy), FOnForeign(std::move(onForeign))
    {
        FRoot = DefaultRootWindow(dpy);
        FActive = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(dpy, FRoot, &attributes);
        if (!(attributes.your_event_mask & PropertyChangeMask))
            XSelectInput(dpy, FRoot, attributes.your_event_mask | PropertyChangeMask);
        qApp->installNativeEventFilter(this);
    }
    ~TActiveWindowWatch() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *e = static_cast<const xcb_property_notify_event_t *>(message);
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && e->window == FRoot && e->atom == FActive)
            QMetaObject::invokeMethod(
                this, [this] { Check(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Check()
    {
        const auto active = ListProperty(FDisplay, FRoot, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        const TNativeWindow w = active.empty() ? 0 : static_cast<TNativeWindow>(active.front());
        if (w == FLast)
            return;
        FLast = w;
        if (w && !IsOwnWindow(w))
            FOnForeign();
    }

    Display *FDisplay;
    std::function<void()> FOnForeign;
    Window FRoot = 0;
    Atom FActive = 0;
    TNativeWindow FLast = 0;
};

} // namespace

bool X11WatchActiveWindow(QObject *owner, std::function<void()> onForeign)
{
    Display *dpy = XDisplay();
    if (!dpy)
        return false;
    new TActiveWindowWatch(owner, dpy, std::move(onForeign));
    return true;
}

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

bool X11SetWindowBackground(QWidget *window, unsigned rgb)
{
    Display *dpy = XDisplay();
    if (!dpy || !window || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    const Window w = static_cast<Window>(window->winId());
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dpy, w, &attributes))
        return false;
    // A window with an alpha channel takes the colour opaque.
    const unsigned long pixel = (rgb & 0xFFFFFFu) | (attributes.depth == 32 ? 0xFF000000u : 0u);
    XSetWindowBackground(dpy, w, pixel);
    XClearWindow(dpy, w);
    XFlush(dpy);
    return true;
}

namespace {
constexpr const char *kDesktopLayerProperty = "veltraDesktopLayer";
} // namespace

bool IsDesktopLayerWindow(const QWidget *window)
{
    return window && window->property(kDesktopLayerProperty).toBool();
}

void X11PrepareDesktopWindow(QWidget *window)
{
    if (window)
        window->setProperty(kDesktopLayerProperty, true);
    Display *dpy = XDisplay();
    if (!dpy || !window || window->isVisible())
        return;
    const Window w = static_cast<Window>(window->winId());
    // A dock by type: window managers keep docks on every workspace, out of
    // task switchers, and leave them in place when they show the desktop;
    // with the below state they sit in the bottom layer. Not a desktop
    // window: managers bind the wheel on those (workspace switching) and
    // never raise them over other windows, not even while in use. Qt's own
    // type (utility, for a tool window) follows for managers that know
    // neither.
    AddAtoms(dpy, w, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"}, true);
    long allDesktops = 0xFFFFFFFF;
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_DESKTOP", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&allDesktops), 1);
    AddAtoms(dpy, w, "_NET_WM_STATE",
             {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY"},
             false);
    XFlush(dpy);
}

void X11MarkDesktopWindow(QWidget *window)
{
    Display *dpy = XDisplay();
    const TNativeWindow w = NativeWindowOf(window);
    if (!dpy || !w)
        return;
    SendNetWmState(dpy, w, "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER");
    SendNetWmState(dpy, w, "_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY");
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_WM_DESKTOP", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 0xFFFFFFFF; // every workspace
    ev.xclient.data.l[1] = 1;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(dpy);
}

namespace {

// The family of managers that raise a dock on the pointer's entry and lower
// it on its leave, by the name the running manager gives itself.
bool ManagerRaisesDocksOnEntry(Display *dpy)
{
    const auto check = ListProperty(dpy, DefaultRootWindow(dpy), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty())
        return false;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string name;
    if (XGetWindowProperty(dpy, check.front(), XInternAtom(dpy, "_NET_WM_NAME", False), 0, 64, False,
                           XInternAtom(dpy, "UTF8_STRING", False), &actual, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        name.assign(reinterpret_cast<const char *>(data), count);
    if (data)
        XFree(data);
    for (const char *family : {"Mutter", "GNOME Shell", "Marco", "Metacity"})
        if (name.rfind(family, 0) == 0)
            return true;
    return false;
}

} // namespace

void X11PairWithBackWindow(QWidget *window, QWidget *back)
{
    Display *dpy = XDisplay();
    const TNativeWindow w = NativeWindowOf(window);
    const TNativeWindow b = NativeWindowOf(back);
    // Elsewhere a transient month is kept from coming in front of other
    // windows when clicked.
    if (!dpy || !w || !b || !ManagerRaisesDocksOnEntry(dpy))
        return;
    XSetTransientForHint(dpy, w, b);
    XFlush(dpy);
}

void X11LiftDesktopWindow(QWidget *window)
{
    Display *dpy = XDisplay();
    const TNativeWindow w = NativeWindowOf(window);
    if (!dpy || !w || !window->isVisible())
        return;
    SendNetWmState(dpy, w, "_NET_WM_STATE_BELOW", nullptr, false);
    XWindowChanges changes{};
    changes.stack_mode = Above;
    XReconfigureWMWindow(dpy, w, DefaultScreen(dpy), CWStackMode, &changes);
    XFlush(dpy);
}

void X11TakeFocus(QWidget *window)
{
    Display *dpy = XDisplay();
    const TNativeWindow w = NativeWindowOf(window);
    if (!dpy || !w || !window->isVisible())
        return;
    // Focus on a window the manager has not mapped (yet) is an X error; it
    // must not end the program.
    XSync(dpy, False);
    auto *previous = XSetErrorHandler(IgnoreXError);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(dpy, w, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XSync(dpy, False);
    XSetErrorHandler(previous);
}

void X11SettleDesktopWindow(QWidget *window)
{
    Display *dpy = XDisplay();
    const TNativeWindow w = NativeWindowOf(window);
    if (!dpy || !w)
        return;
    SendNetWmState(dpy, w, "_NET_WM_STATE_BELOW", nullptr, true);
    XFlush(dpy);
}

// Marks the known stacking order stale when the desktop's windows change
// place: the window manager's stacking list changes, or a top-level window is
// restacked, mapped, unmapped or reparented. Costs nothing while the desktop
// is still.
class TX11WindowStack::TWatcher final : public QAbstractNativeEventFilter {
public:
    TWatcher(Display *dpy, bool &known) : FKnown(known)
    {
        FRoot = DefaultRootWindow(dpy);
        FStackingAtom = XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False);
        // The toolkit listens on the root window too; keep what it asked for.
        XWindowAttributes attributes{};
        XGetWindowAttributes(dpy, FRoot, &attributes);
        XSelectInput(dpy, FRoot, attributes.your_event_mask | SubstructureNotifyMask | PropertyChangeMask);
        XFlush(dpy);
        qApp->installNativeEventFilter(this);
    }
    ~TWatcher() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto *e = static_cast<const xcb_property_notify_event_t *>(message);
            if (e->window == FRoot && e->atom == FStackingAtom)
                FKnown = false;
            break;
        }
        case XCB_CONFIGURE_NOTIFY:
            if (static_cast<const xcb_configure_notify_event_t *>(message)->event == FRoot)
                FKnown = false;
            break;
        case XCB_MAP_NOTIFY:
            if (static_cast<const xcb_map_notify_event_t *>(message)->event == FRoot)
                FKnown = false;
            break;
        case XCB_UNMAP_NOTIFY:
            if (static_cast<const xcb_unmap_notify_event_t *>(message)->event == FRoot)
                FKnown = false;
            break;
        case XCB_REPARENT_NOTIFY:
            if (static_cast<const xcb_reparent_notify_event_t *>(message)->event == FRoot)
                FKnown = false;
            break;
        case XCB_CIRCULATE_NOTIFY:
            if (static_cast<const xcb_circulate_notify_event_t *>(message)->event == FRoot)
                FKnown = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool &FKnown;
    Window FRoot = 0;
    Atom FStackingAtom = 0;
};

TX11WindowStack::TX11WindowStack() = default;
TX11WindowStack::~TX11WindowStack() = default;

bool TX11WindowStack::Watching()
{
    Display *dpy = XDisplay();
    if (!dpy)
        return false;
    if (!FWatcher)
        FWatcher = std::make_unique<TWatcher>(dpy, FOrderKnown);
    return true;
}

// The window manager's stacking list of client windows; without a window
// manager the root window's children, which then are the clients themselves.
const std::vector<TNativeWindow> &TX11WindowStack::Order()
{
    if (FOrderKnown)
        return FOrder;
    FOrderKnown = true;
    FOrder.clear();
    FOwn.clear();
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->handle())
            FOwn.insert(static_cast<TNativeWindow>(w->winId()));
    Display *dpy = XDisplay();
    const Window root = DefaultRootWindow(dpy);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, root, XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False), 0, 4096, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32) {
        const auto *list = reinterpret_cast<const unsigned long *>(data);
        FOrder.assign(list, list + count);
    } else {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(dpy, root, &rootReturn, &parent, &children, &n) && children)
            FOrder.assign(children, children + n);
        if (children)
            XFree(children);
    }
    if (data)
        XFree(data);
    return FOrder;
}

void TX11WindowStack::StackBelow(TNativeWindow window, TNativeWindow sibling)
{
    if (!window || !sibling || !Watching())
        return;
    // Asking again when the order is already right costs the window manager
    // and the compositor a repaint each time.
    const std::vector<TNativeWindow> &order = Order();
    const std::pair<TNativeWindow, TNativeWindow> pair{window, sibling};
    if (StackedBeneath(order, window, sibling, [this](TNativeWindow w) { return FOwn.count(w) > 0; })) {
        FAsked.erase(pair);
        return;
    }
    Display *dpy = XDisplay();
    // Some managers take "below this sibling" as "to the bottom of the
    // layer" (openbox does): with a file manager's desktop window in the
    // same layer the back window then ends beneath it and the month shows
    // the desktop through its see-through pixels. Asked once and still not
    // beneath a second later, the pair is raised in order instead, which
    // every manager does within the window's layer.
    if (FAsked.count(pair) > 0)
        FSiblingIgnored = true;
    XWindowChanges changes{};
    if (FSiblingIgnored) {
        changes.stack_mode = Above;
        XReconfigureWMWindow(dpy, window, DefaultScreen(dpy), CWStackMode, &changes);
        XReconfigureWMWindow(dpy, sibling, DefaultScreen(dpy), CWStackMode, &changes);
    } else {
        // With a reparenting window manager the two clients are not siblings;
        // XReconfigureWMWindow then asks the manager through the root window,
        // as the ICCCM wants, instead of failing with BadMatch.
        changes.sibling = sibling;
        changes.stack_mode = Below;
        XReconfigureWMWindow(dpy, window, DefaultScreen(dpy), CWSibling | CWStackMode, &changes);
        FAsked.insert(pair);
    }
    XFlush(dpy);
    // Look again at the next call, whether or not the change is heard of.
    FOrderKnown = false;
}

namespace {

// The topmost visible desktop window of another program (a file manager's
// desktop), or 0. Called for each month shown at the start, so it asks the
// server only about other programs' windows, and only their type unless
// that is the desktop's: a full look at every window made the start
// quadratic in the number of months.
TNativeWindow TopForeignDesktopWindow(Display *dpy)
{
    XSync(dpy, False);
    auto *previous = XSetErrorHandler(IgnoreXError);
    const Atom desktopType = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    const Atom hidden = XInternAtom(dpy, "_NET_WM_STATE_HIDDEN", False);
    std::vector<TTopLevelWindow> desktops;
    for (unsigned long id : ListProperty(dpy, DefaultRootWindow(dpy), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
        const Window w = static_cast<Window>(id);
        if (IsOwnWindow(id))
            continue;
        const auto types = ListProperty(dpy, w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        if (types.empty() || types.front() != desktopType)
            continue;
        TTopLevelWindow t;
        t.Id = id;
        t.Desktop = true;
        XWindowAttributes attrs{};
        const auto states = ListProperty(dpy, w, "_NET_WM_STATE", XA_ATOM);
        t.Visible = XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state == IsViewable &&
                    std::find(states.begin(), states.end(), hidden) == states.end();
        desktops.push_back(t);
    }
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return BottomSibling(desktops, IsOwnWindow);
}

} // namespace

void TX11WindowStack::MoveToBottom(TNativeWindow window)
{
    Display *dpy = XDisplay();
    if (!dpy || !window)
        return;
    // Under a file manager's desktop window the calendar could not be seen.
    const TNativeWindow sibling = TopForeignDesktopWindow(dpy);
    if (sibling) {
        XWindowChanges changes{};
        changes.sibling = sibling;
        changes.stack_mode = Above;
        XReconfigureWMWindow(dpy, window, DefaultScreen(dpy), CWSibling | CWStackMode, &changes);
    } else {
        XLowerWindow(dpy, window);
    }
    XFlush(dpy);
}

namespace {

std::string WindowTitle(Display *dpy, Window w)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(dpy, "UTF8_STRING", False), &actual, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        title.assign(reinterpret_cast<const char *>(data), count);
    if (data)
        XFree(data);
    if (title.empty()) {
        char *name = nullptr;
        if (XFetchName(dpy, w, &name) && name)
            title = name;
        if (name)
            XFree(name);
    }
    return title;
}

} // namespace

bool IsOwnWindow(TNativeWindow window)
{
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (w->handle() && static_cast<TNativeWindow>(w->winId()) == window)
            return true;
    return false;
}

std::vector<TTopLevelWindow> TX11TopLevelWindows::List() const
{
    std::vector<TTopLevelWindow> result;
    Display *dpy = XDisplay();
    if (!dpy)
        return result;
    const Window root = DefaultRootWindow(dpy);
    // Windows come and go while they are looked at; a vanished one is an
    // error to ignore, not a reason to end the program.
    XSync(dpy, False);
    auto *previous = XSetErrorHandler(IgnoreXError);
    const Atom desktopType = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    const Atom dockType = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DOCK", False);
    const Atom hidden = XInternAtom(dpy, "_NET_WM_STATE_HIDDEN", False);
    for (unsigned long id : ListProperty(dpy, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
        const Window w = static_cast<Window>(id);
        XWindowAttributes attrs{};
        if (!XGetWindowAttributes(dpy, w, &attrs))
            continue;
        TTopLevelWindow t;
        t.Id = id;
        t.Title = WindowTitle(dpy, w);
        Window owner = None;
        t.HasOwner = XGetTransientForHint(dpy, w, &owner) && owner != None;
        const auto states = ListProperty(dpy, w, "_NET_WM_STATE", XA_ATOM);
        t.Visible = attrs.map_state == IsViewable && std::find(states.begin(), states.end(), hidden) == states.end();
        const auto types = ListProperty(dpy, w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        if (!types.empty()) {
            t.Desktop = types.front() == desktopType;
            t.Panel = types.front() == dockType;
        }
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child);
        long left = 0, right = 0, top = 0, bottom = 0;
        const auto extents = ListProperty(dpy, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        if (extents.size() == 4) {
            left = static_cast<long>(extents[0]);
            right = static_cast<long>(extents[1]);
            top = static_cast<long>(extents[2]);
            bottom = static_cast<long>(extents[3]);
        }
        t.Rect = {static_cast<int>(x - left), static_cast<int>(y - top), static_cast<int>(x + attrs.width - 1 + right),
                  static_cast<int>(y + attrs.height - 1 + bottom)};
        result.push_back(std::move(t));
    }
    XSync(dpy, False);
    XSetErrorHandler(previous);
    return result;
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
