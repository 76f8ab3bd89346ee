// The look of the program's own dialogs and menus: dark graphite with ruby
// accents. Month windows keep their own colours and are not themed.
#pragma once

class QApplication;

namespace veltra {

// Sets the Fusion style, a graphite palette with ruby highlights and links,
// and a style sheet for menus and tool tips only. Call once, before any window
// exists. Windows that paint their own colours (the month and back windows)
// set their own palette, which takes precedence over this one.
void ApplyRubyGraphiteTheme(QApplication &app);

} // namespace veltra
