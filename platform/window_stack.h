// Stacking of the program's own top-level windows on the desktop. Windows are
// named by the desktop's native window id.
#pragma once

#include <cstdint>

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

} // namespace veltra
