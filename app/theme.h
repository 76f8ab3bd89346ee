// The look of the program's own dialogs and menus: dark graphite with ruby
// accents. Month windows keep their own colours and are not themed.
#pragma once

class QApplication;
class QMenu;
class QTranslator;

namespace veltra {

// Sets the Fusion style and a graphite palette with ruby highlights and links,
// tool tips included. Call once, before any window exists. Windows that paint
// their own colours (the month and back windows) set their own palette, which
// takes precedence over this one.
void ApplyRubyGraphiteTheme(QApplication &app);
// The popup menu's ruby-framed look, for it and its sub-menus, taken when
// the menu is first shown.
void ApplyMenuLook(QMenu *menu);
// Qt's own texts (standard buttons, the colour and font choosers, network
// errors) in Japanese like the rest of the program, whatever the locale.
// The translator belongs to `app`; null when Qt's translation is missing.
QTranslator *InstallJapaneseQtTexts(QApplication &app);

} // namespace veltra
