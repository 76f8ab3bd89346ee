// Stand-ins for the machine in widget tests: a clock the test sets, keys it
// holds down, and a window stack that does nothing (the offscreen platform
// has none).
#pragma once

#include "platform/clock.h"
#include "platform/key_state.h"
#include "platform/window_stack.h"

#include <cstdint>

namespace veltra {

class TFakeClock final : public IClock {
public:
    explicit TFakeClock(TDateTime now = EncodeDate(2026, 12, 16) + 0.5) : NowValue(now) {}
    TDateTime NowValue;
    std::uint32_t Tick = 100000;
    TDateTime Now() const override { return NowValue; }
    std::uint32_t TickCount() const override { return Tick; }
};

class TFakeKeys final : public IKeyState {
public:
    bool X = false, Y = false, Shift = false;
    bool IsKeyDown(TKey key) const override
    {
        switch (key) {
        case TKey::X:
            return X;
        case TKey::Y:
            return Y;
        case TKey::Shift:
            return Shift;
        }
        return false;
    }
};

class TNoStack final : public IWindowStack {
public:
    void StackBelow(TNativeWindow, TNativeWindow) override {}
    void MoveToBottom(TNativeWindow) override {}
};

} // namespace veltra
