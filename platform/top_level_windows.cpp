/*
 * Answers overlap and stacking questions from window lists the caller has already fetched, without
 * asking the window system itself. The stacking functions read position in the list as height, so
 * it must run from bottom to top.
 */
#include "platform/top_level_windows.h"

#include <algorithm>

namespace veltra {

bool RectsIntersect(const TScreenRect &a, const TScreenRect &b)
{
    // Edges are inclusive, hence the strict comparisons: a right edge of 99 meets a left edge of
    // 99 but not one of 100.
    return !(b.Right < a.Left || a.Right < b.Left || b.Bottom < a.Top || a.Bottom < b.Top);
}

bool IsOverlapped(const TScreenRect &calendar, std::span<const TTopLevelWindow> windows,
                  const std::function<bool(TNativeWindow)> &isOwn)
{
    for (const TTopLevelWindow &w : windows) {
        if (isOwn(w.Id) || w.Desktop || w.Panel || w.Title.empty() || w.HasOwner || !w.Visible)
            continue;
        if (RectsIntersect(calendar, w.Rect))
            return true;
    }
    return false;
}

TNativeWindow BottomSibling(std::span<const TTopLevelWindow> bottomToTop,
                            const std::function<bool(TNativeWindow)> &isOwn)
{
    TNativeWindow sibling = 0;
    // No early exit: the last match is the topmost one.
    for (const TTopLevelWindow &w : bottomToTop)
        if (w.Desktop && w.Visible && !isOwn(w.Id))
            sibling = w.Id;
    return sibling;
}

std::vector<TNativeWindow> HighestFirst(std::span<const TTopLevelWindow> bottomToTop,
                                        std::vector<TNativeWindow> windows)
{
    auto height = [&](TNativeWindow id) {
        for (std::size_t i = 0; i < bottomToTop.size(); ++i)
            if (bottomToTop[i].Id == id)
                return static_cast<long>(i);
        // Below every real index, so unlisted windows sort last, and the stable sort keeps their
        // given order.
        return -1L;
    };
    std::stable_sort(windows.begin(), windows.end(),
                     [&](TNativeWindow a, TNativeWindow b) { return height(a) > height(b); });
    return windows;
}

} // namespace veltra
