// The X11 side of the month windows: their place at the bottom of the stack,
// no taskbar or pager entry, restacking beneath a sibling and the key state.
// Every function is a no-op when the program does not run on an X display
// (offscreen tests, Wayland without XWayland).
#pragma once

#include "platform/key_state.h"
#include "platform/top_level_windows.h"
#include "platform/window_stack.h"

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QObject;
class QWidget;

namespace veltra {

bool X11Available();

// Keeps the window in the below layer and out of taskbars and pagers: before
// the window is mapped the states go into its _NET_WM_STATE property, which
// the window manager reads at the map; afterwards the manager is asked.
void X11PrepareDesktopWindow(QWidget *window);
void X11MarkDesktopWindow(QWidget *window);
// A window prepared for the below layer (also without an X display).
bool IsDesktopLayerWindow(const QWidget *window);
// Under managers that raise a dock when the pointer enters it and lower it
// when it leaves, the month `window` becomes the transient of `back`, so that
// it stays above it: else the back window is lifted over its month whenever
// the pointer rests in one of the month's see-through holes, and the two
// trade places for as long as it rests there, thousands of times a second;
// the flood of crossing events left the program deaf even to SIGTERM. Again
// after every show, which resets the property.
void X11PairWithBackWindow(QWidget *window, QWidget *back);
// While a person works with a calendar it leaves the below layer and comes
// in front of other windows; settled, it is in the below layer again (the
// caller restacks it to the bottom afterwards).
void X11LiftDesktopWindow(QWidget *window);
void X11SettleDesktopWindow(QWidget *window);
// Gives the keyboard focus to the window directly, for managers that refuse
// to activate a dock when asked.
void X11TakeFocus(QWidget *window);

TNativeWindow NativeWindowOf(QWidget *window);
// Has the X server fill the window with the colour 0xRRGGBB wherever it is
// exposed, now and after every resize. False without an X display or before
// the window exists.
bool X11SetWindowBackground(QWidget *window, unsigned rgb);
// One of this program's own top-level windows.
bool IsOwnWindow(TNativeWindow window);

// The window manager's managed windows, bottom of the stack first.
class TX11TopLevelWindows final : public ITopLevelWindows {
public:
    std::vector<TTopLevelWindow> List() const override;
};

// Calls `onTray` whenever a tray takes the notification area, for as long as
// `owner` lives. False when there is no X display to listen on.
bool X11WatchTrayManager(QObject *owner, std::function<void()> onTray);
// Calls `onForeign` whenever another program's window becomes the active one,
// for as long as `owner` lives: some managers never focus a dock, so the
// program's own deactivation does not come after a click on a calendar.
bool X11WatchActiveWindow(QObject *owner, std::function<void()> onForeign);

// Asks the X server for the stacking order only after something on the
// desktop was restacked, mapped or unmapped: the clock restacks every second,
// and a question per window per second woke the program a dozen times a
// second for nothing.
class TX11WindowStack final : public IWindowStack {
public:
    TX11WindowStack();
    ~TX11WindowStack() override;
    TX11WindowStack(const TX11WindowStack &) = delete;
    TX11WindowStack &operator=(const TX11WindowStack &) = delete;
    void StackBelow(TNativeWindow window, TNativeWindow sibling) override;
    void MoveToBottom(TNativeWindow window) override;

private:
    // Pairs asked for by sibling and not seen beneath since.
    std::set<std::pair<TNativeWindow, TNativeWindow>> FAsked;
    bool FSiblingIgnored = false;
    class TWatcher;
    bool Watching();
    const std::vector<TNativeWindow> &Order();

    std::unique_ptr<TWatcher> FWatcher;
    std::vector<TNativeWindow> FOrder; // bottom to top
    // This program's own top-level windows when the order was read: a new
    // window is mapped, which makes the order stale too.
    std::set<TNativeWindow> FOwn;
    bool FOrderKnown = false;
};

class TX11KeyState final : public IKeyState {
public:
    bool IsKeyDown(TKey key) const override;
};

} // namespace veltra
