// Stacking of the program's own top-level windows on the desktop. Windows are
// named by the desktop's native window id.
#pragma once

#include <cstdint>
#include <span>

namespace veltra {

using TNativeWindow = std::uintptr_t;

class IWindowStack {
public:
    virtual ~IWindowStack() = default;
    // Directly beneath `sibling`, without activating, moving or resizing either.
    virtual void StackBelow(TNativeWindow window, TNativeWindow sibling) = 0;
    // To the bottom of the stack, without activating, moving or resizing.
    virtual void MoveToBottom(TNativeWindow window) = 0;
};

// Whether `window` lies beneath `sibling` in a stacking list (bottom to top)
// with nothing between them but windows for which `isOwn` holds: the
// program's other windows never cover a month they do not belong to, so such
// an order needs no restacking. False when either window is missing.
template <typename IsOwn>
bool StackedBeneath(std::span<const TNativeWindow> bottomToTop, TNativeWindow window, TNativeWindow sibling,
                    IsOwn isOwn)
{
    std::size_t i = 0;
    while (i < bottomToTop.size() && bottomToTop[i] != window)
        ++i;
    for (++i; i < bottomToTop.size(); ++i) {
        if (bottomToTop[i] == sibling)
            return true;
        if (!isOwn(bottomToTop[i]))
            return false;
    }
    return false;
}

} // namespace veltra
