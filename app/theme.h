// The look of the program's own dialogs and menus: dark graphite with ruby
// accents. Month windows keep their own colours and are not themed.
#pragma once

class QApplication;

namespace veltra {

void ApplyRubyGraphiteTheme(QApplication &app);

} // namespace veltra
