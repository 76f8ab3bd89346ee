// Whether a compositing manager runs on the program's X screen. With one,
// windows can have an alpha channel and per-window opacity; without one, both
// are ignored and see-through parts have to be cut out of a window's shape.
#pragma once

namespace veltra {

// False when the program does not run on an X display.
bool X11CompositorActive();

} // namespace veltra
