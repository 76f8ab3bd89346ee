// The desktop's top-level windows as the overlap test and the stacking see
// them: other programs' windows that could cover a calendar, and the
// desktop's own windows that a calendar must stay above.
#pragma once

#include "platform/window_stack.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace veltra {

// Screen rectangle with inclusive edges, as the overlap rule counts them.
struct TScreenRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TTopLevelWindow {
    TNativeWindow Id = 0;
    std::string Title;
    bool HasOwner = false; // transient for another window
    bool Visible = false;  // mapped and not hidden by the window manager
    bool Desktop = false;  // the desktop's own background or icon window
    bool Panel = false;    // a panel or dock of the desktop
    TScreenRect Rect;      // with the window manager's frame
};

class ITopLevelWindows {
public:
    virtual ~ITopLevelWindows() = default;
    // Every managed top-level window, bottom of the stack first.
    virtual std::vector<TTopLevelWindow> List() const = 0;
};

// Rectangles that only touch at an edge overlap.
bool RectsIntersect(const TScreenRect &a, const TScreenRect &b);

// Whether a window that a person would call a window (titled, unowned,
// visible, not part of the desktop, not one of ours) lies over `calendar`.
bool IsOverlapped(const TScreenRect &calendar, std::span<const TTopLevelWindow> windows,
                  const std::function<bool(TNativeWindow)> &isOwn);

// Where "the bottom of the stack" is for a calendar: directly above the
// topmost desktop window of another program (a file manager's desktop
// covers the whole screen), or 0 when the very bottom will do.
TNativeWindow BottomSibling(std::span<const TTopLevelWindow> bottomToTop,
                            const std::function<bool(TNativeWindow)> &isOwn);

// `windows` from the highest in the stack down: sent to the bottom one after
// another in this order, they keep their order among themselves, so the month
// a person last brought to the front still covers the others. Windows the
// list lacks come last, in the order given.
std::vector<TNativeWindow> HighestFirst(std::span<const TTopLevelWindow> bottomToTop,
                                        std::vector<TNativeWindow> windows);

} // namespace veltra
