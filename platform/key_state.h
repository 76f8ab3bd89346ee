// The state of the few keys the program tests while it handles the mouse
// (X and Y choose the direction of a wheel resize, Shift a yearly entry).
#pragma once

namespace veltra {

enum class TKey { X, Y, Shift };

class IKeyState {
public:
    virtual ~IKeyState() = default;
    virtual bool IsKeyDown(TKey key) const = 0;
};

} // namespace veltra
